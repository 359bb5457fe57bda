#pragma once

// Reads everything the description files need to know about one controller through a
// TConnection (not owned), and clears its alarm numbers and bus transfers on request. Names come
// from two caches fetched once per reader: the measurement pages and the function texts.
//
// Reading also writes: the bit number of every two-state bus measurement is set to 0. Before the
// first such write, and before each clearing write, the pages read are appended to a backup file
// (ReadBackup); when no backup can be written nothing is written to the controller.

#include "schematool/PointRecords.h"
#include "schematool/ReadBackup.h"
#include "schematool/ReplyText.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class TConnection;

class TConfigurationReader {
public:
    struct Options {
        QString programFolder; // Units.ini, and the first choice for backups/
        QString dataFolder;    // backups/ when the program's folder takes none
        // Messages to the user (the clearing's notices, a backup that failed).
        std::function<void(const QString&)> message;
    };
    static constexpr const char* UnitsFileName = "Units.ini";
    static constexpr int MaxPages = 99;

    explicit TConfigurationReader(TConnection* connection, Options options = {});

    std::vector<TIoPoint> ReadAnalogInputs();
    std::vector<TIoPoint> ReadDigitalInputs();
    std::vector<TIoPoint> ReadRelays();
    std::vector<TIoPoint> ReadAnalogOutputs();
    std::vector<TBusMeasurement> ReadBusMeasurements();
    std::vector<TIoPoint> ReadProgramPoints();
    std::vector<TIoPoint> ReadTimePrograms();
    std::vector<TAlarm> ReadAlarms();
    std::vector<TFunctionSettings> ReadSetpoints();

    QString GetPointName(char letter, int n);
    QString FindFunctionCode(const QString& token);
    void LoadFunctions();
    void LoadMeasurements();
    void ReadBusBinding(TBusMeasurement& measurement, const QString& name);

    void ClearAlarmNumbers();
    void ClearBusTransfers();

    const QStringList& MeasurementPages() const { return measurementPages; }
    const QStringList& FunctionTexts() const { return functionTexts; }
    const ReadBackup& Backup() const { return backup; }

private:
    // A list read page by page into one text; end says when a reply ends it (that reply is kept
    // or not), failed words a reply that fails the read.
    struct PageRules {
        std::function<bool(const QString&)> ends;
        bool keepEndingReply = false;
        QString pageSeparator;                          // after every kept reply but the ending one
        std::function<QString(const QString&)> failure; // empty: no failure
    };
    QString FetchPages(const QString& request, const PageRules& rules);
    QString SendChecked(const QString& command, const QString& what);
    std::vector<int> ReadValueBytes(int firstVariable, int count);
    QString UnitOf(int type) const;
    int FunctionUnit(const QString& functionCode) const;
    bool BackedUp(const QString& title, const QString& command, const QString& pages);
    void Message(const QString& text) const;
    QString Code() const;

    TConnection* connection;
    QStringList measurementPages;
    QStringList functionTexts;
    bool measurementsLoaded = false;
    bool functionsLoaded = false;
    Options options;
    ReadBackup backup;
    bool bindingsBackedUp = false;
    bool bindingBackupFailed = false;
};
