// Shows each connection window against a scripted hub and saves it as a PNG into the folder
// given on the command line, for a look at the windows as a user sees them.

#include "designer/connection/TConnectForm.h"
#include "designer/connection/TConnectionSetsForm.h"
#include "designer/connection/TYhteystapa.h"
#include "designer/connection/testing/FakeDevice.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace testing_support;

namespace {

// Shows the window, lets it settle and writes what it looks like to name + ".png" in the folder;
// the suffix is what makes QPixmap choose the PNG format. The window is left open, so the caller
// can go on working with it.
void Save(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    // There is no app.exec() here, so layout, paint and other posted events are handled only when
    // something pumps them. Several rounds are run because handling one event may post further
    // ones.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w.grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString folder = argc > 1 ? argv[1] : ".";
    FakeDevice device;
    // FakeDevice passes the command cut at its zero byte, so a plain comparison matches. That one
    // command gets the protection answer with the same AB12 as fields.deviceId below; other
    // commands get "OK".
    device.answerFor = [](const std::string& c) {
        return Text0(c == "ACO 1234 SUOJA" ? "SUOJAUS: LAITETUNNUS=AB12" : "OK");
    };
    // The handler holds device by reference. Locals are destroyed in reverse order, so link goes
    // first, then the hub, and the device outlives both.
    ScriptedHub hub([&](const Bytes& m) { return device.Handle(m); });
    TClientConnection link("127.0.0.1", hub.port());
    link.Connect();
    DeviceFieldsRecord fields;
    fields.deviceId = "AB12";
    fields.slaveMethodChosen = true;
    fields.programFolder = folder;
    platform::ui::ScopedAnswerer answerer(
        platform::ui::Answerer([](const platform::ui::MessageRequest&) { return platform::IDOK; }));

    {
        TConnectForm form(nullptr, 0, "1234", &link, fields);
        form.AddLine(QString::fromUtf8("Lähetetään: +VO-01 Lämmitys ..."));
        Save(form, folder, "TConnectForm");
        form.EntityListFetched = true;
        // Armed before the call that asks the question, because the click must come from the event
        // loop while that call is waiting. The lambda refers to form, which lives until the end of
        // this block.
        QTimer::singleShot(300, [&] {
            form.grab().save(QDir(folder).filePath("TConnectForm_question.png"));
            form.Button1->click();
        });
        form.AskReplaceEntity("VO-01 Lämmitys");
        QTimer::singleShot(300, [&] {
            form.grab().save(QDir(folder).filePath("TConnectForm_close.png"));
            form.Button1->click();
        });
        form.close();
    }
    {
        // From here on DEVICE_CONNECT is answered with 0xFF. The flag is not set back, so it holds
        // for the remaining blocks too.
        device.connectOk = false;
        TConnectForm failed(nullptr, 0, "1234", &link, fields);
        Save(failed, folder, "TConnectForm_failed");
        QTimer::singleShot(100, [&] { failed.Button1->click(); });
        failed.close();
    }
    {
        TYhteystapa question(nullptr);
        Save(question, folder, "TYhteystapa");
    }
    {
        // ListPorts is static and is replaced before the form is constructed, so the picture shows
        // these three ports whatever machine it is taken on.
        TConnectionSetsForm::ListPorts = [] {
            return QList<TConnectionSetsForm::Port>{
                {"COM1", "/dev/ttyS0"}, {"COM3", "/dev/pts/4"}, {"COM101", "/dev/ttyUSB0"}};
        };
        // A DATA_READ of COM_PORT now returns the single character '3' without a zero byte, the
        // number of COM3 in the list above.
        device.comText = {'3'};
        fields.slaveAddress = 5;
        TConnectionSetsForm sets(nullptr, &link, fields);
        Save(sets, folder, "TConnectionSetsForm");
        sets.CancelBtn->click();
    }
    return 0;
}
