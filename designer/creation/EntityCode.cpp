/*
 * Assembles an entity's code string token by token and, in the same step, names the points it uses
 * in the shared tables. Steps are called in the order the tokens must appear, and the caller stops
 * at the first false, when the failure text says why. Names already written by earlier steps are
 * not taken back here. Record finally copies the finished code into the build.
 */
#include "designer/creation/EntityCode.h"

#include "designer/creation/InputToken.h"
#include "designer/creation/PageHelpers.h"

namespace designer {

bool EntityCode::Chosen(const QString& item) {
    return !item.isEmpty() && item != NotInUse && item != NoFreeInputs;
}

bool EntityCode::Relay(const QString& item, int functionCode, const QString& name) {
    const std::optional<int> n = ExtractPointNumber(item);
    if (!n || *n < 1 || *n > 6) {
        failure_ = MissingPointMessage(item);
        return false;
    }
    // The function code is padded to two digits: relay 3 with code 7 gives "R3F07". The tables
    // count from zero, so its name goes to relay[2].
    code_ += QStringLiteral("R%1F%2").arg(*n).arg(functionCode, 2, 10, QLatin1Char('0'));
    tables_.relay[static_cast<size_t>(*n - 1)].name = name;
    return true;
}

bool EntityCode::TimeProgram(const QString& item, int functionCode, const QString& name) {
    const std::optional<int> n = ExtractPointNumber(item);
    if (!n || *n < 1 || *n > Tables::kTimeProgramCount) {
        failure_ = MissingPointMessage(item);
        return false;
    }
    code_ += QStringLiteral("Q%1F%2").arg(*n).arg(functionCode, 2, 10, QLatin1Char('0'));
    // A time program keeps the first name it was given, unlike a relay, whose name is overwritten.
    if (QString& program = tables_.timeprogram[static_cast<size_t>(*n - 1)].name; program.isEmpty())
        program = name;
    return true;
}

bool EntityCode::Input(const QString& item, int code, const QString& name) {
    // InputToken gets bus_ and failure_ to update itself; an empty token is its sign of failure,
    // so appending it changes nothing.
    const QString token = InputToken(item, code, name, tables_, bus_, failure_);
    code_ += token;
    return !token.isEmpty();
}

bool EntityCode::PointInput(const QString& item, int busCode, const QString& suffix,
                            const QString& name) {
    // Bus items are tried first. NotBus means the item is no bus point, and only then is it read
    // as a physical input 1-8.
    if (const QString bus = BusPointCode(item, busCode, tables_, name); bus != NotBus) {
        bus_ = true;
        code_ += bus;
        return true;
    }
    const std::optional<int> n = ExtractPointNumber(item);
    if (!n || *n < 1 || *n > 8) {
        failure_ = MissingPointMessage(item);
        return false;
    }
    tables_.measure[static_cast<size_t>(*n - 1)].name = name;
    code_ += QStringLiteral("M%1").arg(*n) + suffix;
    return true;
}

bool EntityCode::VoltageOutput(const QString& item, const QString& suffix, const QString& name) {
    const std::optional<int> n = ExtractPointNumber(item);
    if (!n || *n < 1 || *n > 2) {
        failure_ = MissingPointMessage(item);
        return false;
    }
    tables_.ysignal[static_cast<size_t>(*n - 1)].name = name;
    code_ += QStringLiteral("Y%1").arg(*n) + suffix;
    return true;
}

bool EntityCode::OptionalInput(const QString& item, int code, const QString& name) {
    // An item that chooses nothing succeeds without a token; Input runs only for a real choice.
    return !Chosen(item) || Input(item, code, name);
}

void EntityCode::Leds(const std::vector<int>& leds, const QString& name) {
    for (int n : leds) {
        code_ += QStringLiteral("D%1").arg(n);
        // The numbers come from the page, not from a list item, and are not checked here: they
        // must start at 1 and fit the table.
        tables_.led[static_cast<size_t>(n - 1)].name = name;
    }
}

void EntityCode::Relays(const std::vector<int>& relays, const QString& name) {
    for (int n : relays) {
        code_ += QStringLiteral("R%1").arg(n);
        tables_.relay[static_cast<size_t>(n - 1)].name = name;
    }
}

bool EntityCode::LockSwitchPart(bool chosen, const QString& item, int code, const QString& name,
                                const std::vector<int>& leds, const QString& ledName,
                                LockSwitch& result) {
    result.chosen = chosen;
    if (!chosen)
        return true;
    // The part shares the tables and failure text but has its own code, so the switch's tokens
    // stay out of code_ until the lock kind is built.
    EntityCode part(tables_, failure_);
    if (!part.Input(item, code, name))
        return false;
    part.Leds(leds, ledName);
    // The part is discarded on return, so its bus use must be carried over or RemindOfBus would
    // miss it.
    bus_ = bus_ || part.bus_;
    result.fragment = part.code_;
    return true;
}

void EntityCode::RemindOfBus(PageBuild& build, const DesignerContext& context) const {
    if (bus_ && !context.ReachedThroughVXnet())
        build.notices << BusReminder;
}

void EntityCode::Record(PageBuild& build, int index, const QString& shortName,
                        const QString& longName) const {
    CONFIGSTRING& record = build.results[static_cast<size_t>(index)];
    record.shortName = shortName;
    record.longName = longName;
    record.code = code_;
    // Sets the count rather than adding to it, so records should be filled in rising index order;
    // index 0 gives a count of 1.
    build.count = index + 1;
}

} // namespace designer
