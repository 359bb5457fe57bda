#pragma once

// The code of one entity as a block page builds it from the user's choices: the tokens in
// order, each naming its points in the tables, and whether a bus point was among them. A step
// that finds no point returns false with the failure set, as the build policy of FunctionPage.h
// asks.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/LockBlocks.h"
#include "designer/model/Tables.h"

#include <QString>

#include <vector>

namespace designer {

class EntityCode {
public:
    EntityCode(Tables& tables, QString& failure) : tables_(tables), failure_(failure) {}

    // Whether a list item chooses an input: not empty (a list never filled), "Ei käytössä" or
    // "Ei vapaita mittaustuloja".
    static bool Chosen(const QString& item);

    // "R" n "F" and the two-digit code for the relay R1-R6 the item names; the relay gets the
    // name.
    bool Relay(const QString& item, int functionCode, const QString& name);
    // "Q" n "F" and the two-digit code for the time program the item names; the program gets the
    // name when it has none yet.
    bool TimeProgram(const QString& item, int functionCode, const QString& name);
    // The input token of the item (InputToken.h).
    bool Input(const QString& item, int code, const QString& name);
    // The bus point code of a bus item for the code, else "M" n and the suffix for the physical
    // input M1-M8 the item names, whatever codes that input takes; the point gets the name.
    bool PointInput(const QString& item, int busCode, const QString& suffix, const QString& name);
    // "Y" n and the suffix for the voltage output Y1-Y2 the item names, which gets the name.
    bool VoltageOutput(const QString& item, const QString& suffix, const QString& name);
    // The same for a list that may choose nothing (Chosen); true with no token then.
    bool OptionalInput(const QString& item, int code, const QString& name);
    // "D" n for each LED, "R" n for each relay, each getting the name.
    void Leds(const std::vector<int>& leds, const QString& name);
    void Relays(const std::vector<int>& relays, const QString& name);
    void Append(const QString& token) { code_ += token; }

    // One switch of a lock kind, kept aside for BuildLockKind: its input token and LEDs when
    // chosen.
    bool LockSwitchPart(bool chosen, const QString& item, int code, const QString& name,
                        const std::vector<int>& leds, const QString& ledName, LockSwitch& result);

    // The code so far; BuildLockKind replaces its placeholders in place.
    QString& Code() { return code_; }
    bool UsedBus() const { return bus_; }

    // The bus reminder, when a bus point was used and the device is not reached through VXnet.
    void RemindOfBus(PageBuild& build, const DesignerContext& context) const;
    // The entity as record index of the build, which then holds index + 1 records.
    void Record(PageBuild& build, int index, const QString& shortName,
                const QString& longName) const;

private:
    Tables& tables_;
    QString& failure_;
    QString code_;
    bool bus_ = false;
};

} // namespace designer
