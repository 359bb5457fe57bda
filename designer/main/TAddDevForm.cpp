/*
 * Edits one bus device's name, id, address and type in a dialog and writes them back into the
 * caller's own variables. The constructor builds the fields, SetDevice binds the variables and
 * fills the fields from them, and OKClick copies the fields back once they pass their checks. Each
 * text field is also checked as the user leaves it, through the event filter, and both routes end
 * in Check. The checking_ flag is shared between them, so focus moves caused by reporting a fault
 * do not start another check.
 */
#include "designer/main/TAddDevForm.h"

#include "designer/document/DeviceInfoChecks.h"
#include "designer/document/LanguageFile.h"
#include "designer/main/BusLists.h"
#include "designer/main/FieldWidth.h"
#include "designer/main/TMainForm.h"
#include "designer/main/WidgetLanguage.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>

namespace designer {

TAddDevForm::TAddDevForm(QWidget* owner, const QString& programFolder)
    : QDialog(owner), programFolder_(programFolder) {
    setObjectName("AddDevForm");
    setWindowTitle(QStringLiteral("Uusi laite"));
    Cancel = new QPushButton(QStringLiteral("Peruuta"), this);
    Cancel->setObjectName("Cancel");
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    DevIDEdit = new QLineEdit(this);
    DevIDEdit->setObjectName("DevIDEdit");
    DevIDEdit->setMaxLength(4);
    FitToCharacters(DevIDEdit, 4);
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName("AddressEdit");
    AddressEdit->setMaxLength(2);
    FitToCharacters(AddressEdit, 2);
    TypeCBox = new QComboBox(this);
    TypeCBox->setObjectName("TypeCBox");
    // Rows are added in DeviceTypeOrder, so a row number is also a position in that list.
    // SetDevice and OKClick convert between type and row on that basis; sorting or inserting rows
    // here would select and store wrong types.
    for (int type : DeviceTypeOrder())
        TypeCBox->addItem(Tables::DeviceTypeText(type));
    TypeCBox->setPlaceholderText(QStringLiteral("Valitse laitteen tyyppi"));
    Label1 = new QLabel(QStringLiteral("Laitetunnus:"), this);
    Label1->setObjectName("Label1");
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setMaxLength(FieldLimit::BusDeviceName);
    Label2 = new QLabel(QStringLiteral("Laitteen nimi:"), this);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(QStringLiteral("Laitteen osoite:"), this);
    Label3->setObjectName("Label3");
    Label4 = new QLabel(QStringLiteral("Laitteen tyyppi:"), this);
    Label4->setObjectName("Label4");
    kielitallennus = new QPushButton(QStringLiteral("kielitallennus"), this);
    kielitallennus->setObjectName("kielitallennus");
    kielitallennus->setVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(NameEdit, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(DevIDEdit, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(AddressEdit, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(TypeCBox, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(kielitallennus);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(OK, &QPushButton::clicked, this, &TAddDevForm::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(kielitallennus, &QPushButton::clicked, this, &TAddDevForm::kielitallennusClick);
    for (QLineEdit* e : {AddressEdit, NameEdit, DevIDEdit})
        e->installEventFilter(this);

    const int language = GetLanguage();
    // Any other language number keeps the texts set above.
    if (language == 1 || language == 2)
        LoadWidgetLanguage(LanguageFileName(programFolder_, 3, language), this);
    TypeCBox->setCurrentIndex(0);
}

// Keeps the addresses of the four arguments, so the caller's variables must outlive the dialog's
// use. They are bound before the range test: with an address of 300 the fields are left as they
// were, yet OK still writes to the variables.
void TAddDevForm::SetDevice(QString& name, QString& deviceId, int& deviceType, int& address) {
    name_ = &name;
    deviceId_ = &deviceId;
    deviceType_ = &deviceType;
    address_ = &address;
    if (address > 256)
        return;
    NameEdit->setText(name);
    DevIDEdit->setText(deviceId);
    AddressEdit->setText(QString::number(address));
    const auto& order = DeviceTypeOrder();
    // A type that is not in the list leaves the current row selected.
    const auto it = std::find(order.begin(), order.end(), deviceType);
    if (it != order.end())
        TypeCBox->setCurrentIndex(static_cast<int>(it - order.begin()));
}

// Returns true when there is no fault; otherwise shows it, arranges for the focus to return to the
// edit, and returns false.
bool TAddDevForm::Check(QLineEdit* edit, const std::optional<QString>& fault) {
    if (!fault)
        return true;
    // The box takes the focus while it is open, and the flag keeps eventFilter from checking again
    // meanwhile.
    checking_ = true;
    platform::ui::MessageBox(*fault, QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                             platform::ui::Icon::Warning, this);
    checking_ = false;
    // The zero delay lets the focus change in progress finish first, since this can run inside a
    // FocusOut event. With the edit as context, the call is dropped if the edit is destroyed
    // before then.
    QTimer::singleShot(0, edit, [this, edit] {
        // Back to the field at fault: the field left on the way is not checked for that.
        checking_ = true;
        edit->setFocus(Qt::OtherFocusReason);
        checking_ = false;
    });
    return false;
}

bool TAddDevForm::AddressEditExit() {
    return Check(AddressEdit, CheckBusAddress(AddressEdit->text()));
}
bool TAddDevForm::NameEditExit() {
    return Check(NameEdit, CheckBusDeviceName(NameEdit->text()));
}
bool TAddDevForm::DevIDEditExit() {
    return Check(DevIDEdit, CheckBusDeviceId(DevIDEdit->text()));
}

bool TAddDevForm::eventFilter(QObject* watched, QEvent* event) {
    // An edit is checked when the user leaves it for another field of this dialog; not when a
    // box (this check's own or another's) takes the focus, and not on the way to OK, which
    // checks every field itself: one click, one box.
    const auto leftForAnotherWindow = [event] {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    };
    // Qt has already updated focusWidget() when FocusOut arrives, so it names the field being
    // entered, not the one being left. Cancel is exempt so that the user can give up with a bad
    // value in a field.
    if (event->type() == QEvent::FocusOut && isVisible() && !checking_ && !leftForAnotherWindow() &&
        QApplication::focusWidget() != Cancel && QApplication::focusWidget() != OK) {
        if (watched == AddressEdit)
            AddressEditExit();
        else if (watched == NameEdit)
            NameEditExit();
        else if (watched == DevIDEdit)
            DevIDEditExit();
    }
    // The check's result is not used here: a fault does not hold back the event, and the focus
    // returns later through the timer in Check.
    return QDialog::eventFilter(watched, event);
}

void TAddDevForm::OKClick() {
    // Enter on the default button skips the focus checks; every field is checked here.
    if (!NameEditExit() || !DevIDEditExit() || !AddressEditExit())
        return;
    // Nothing is written until all three checks have passed, so a fault leaves every variable
    // untouched. Without SetDevice the pointers are tested as null and skipped.
    if (name_)
        *name_ = NameEdit->text();
    if (deviceId_)
        *deviceId_ = DevIDEdit->text();
    // An empty address field keeps the caller's previous number instead of storing the 0 that
    // toInt would give.
    if (address_ && !AddressEdit->text().isEmpty())
        *address_ = AddressEdit->text().toInt();
    if (deviceType_) {
        // Row 2 stores order[2]; with no row selected the index is -1 and the type becomes 0.
        const int index = TypeCBox->currentIndex();
        const auto& order = DeviceTypeOrder();
        *deviceType_ = index >= 0 && index < static_cast<int>(order.size())
                           ? order[static_cast<size_t>(index)]
                           : 0;
    }
    accept();
}

void TAddDevForm::kielitallennusClick() {
    // Uses the same file number, 3, as the load in the constructor, so both refer to this dialog's
    // texts.
    SaveWidgetLanguage(LanguageFileName(programFolder_, 3, TemplateLanguage), this);
}

} // namespace designer
