#pragma once

// The schema tool's XML files: the three description files that the remote-access services read
// (VXnet, Kelnet Modbus, Kelnet SMS), each filled from a template of the chosen language, and the
// Modbus register list read from the register template or from a description file.
//
// Display texts that the configuration does not hold come from the strings file (an ini file in
// Windows-1252), read anew by every write. Every failure is a ReadFailure with the message the
// window shows; the one exception is a register file of another device, which gives no groups.

#include "schematool/ModbusRegisters.h"
#include "schematool/PointRecords.h"

#include <pugixml.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The results of one configuration fetch, in the order the writers take them.
struct TPointLists {
    std::vector<TIoPoint> analogInputs;
    std::vector<TIoPoint> digitalInputs;
    std::vector<TIoPoint> relays;
    std::vector<TBusMeasurement> busMeasurements;
    std::vector<TIoPoint> analogOutputs;
    std::vector<TIoPoint> timePrograms;
    std::vector<TIoPoint> programPoints;
    std::vector<TAlarm> alarms;
    std::vector<TFunctionSettings> setpoints;
};

// What a write could not take: points whose position has no entry in the template or is taken by
// an earlier point, and notes about the strings file. Empty when everything went in.
struct TXmlWriteReport {
    QStringList leftOut;
    QStringList notes;
    bool empty() const { return leftOut.isEmpty() && notes.isEmpty(); }
    // The text the window shows after the save; empty when there is nothing to say.
    QString Message() const;
};

class TXmlCreator {
public:
    static constexpr const char* WrongDeviceMessage =
        "Xml-tiedosto ei sisällä VX-310:n kuvaustietoja";

    explicit TXmlCreator(QString stringsFile);

    TXmlWriteReport WriteVXnetDescription(const QString& templateFile, const QString& outputFile,
                                          const TPointLists& lists, const QString& deviceId);
    TXmlWriteReport WriteKelnetModbusDescription(const QString& templateFile,
                                                 const QString& outputFile,
                                                 const TPointLists& lists, const QString& deviceId);
    TXmlWriteReport WriteKelnetSmsDescription(const QString& templateFile,
                                              const QString& outputFile, const TPointLists& lists,
                                              const QString& deviceId);

    // The register list of a file: with point lists only the registers the configuration uses,
    // named after its points; without them every register of the file. None when the file is no
    // VX-310 register description (the window then shows WrongDeviceMessage).
    std::optional<std::vector<TModbusGroup>> ReadModbusDescription(const QString& file,
                                                                   const TPointLists* lists);

    static TModbusData MakeRegister(pugi::xml_node element, bool withMask);
    static QString DecodeName(const QString& text);
    static std::optional<QStringList> ReadEnumList(pugi::xml_node element);
    static void ReadTimeProgramGroup(TModbusGroup& group, pugi::xml_node groupElement);
    static void ReadSetpointGroup(TModbusGroup& group, pugi::xml_node groupElement);

    const QString& StringsFile() const { return stringsFile; }

private:
    QString stringsFile;
};
