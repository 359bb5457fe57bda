/*
 * Lets the user pick the hub's serial port and how the PC is cabled, and passes the choices on
 * through DeviceFields and the hub link. The constructor builds the widgets, puts the texts of
 * another language over them, then fills in the current state. The cabling choice is expressed as
 * the slave address: item 1 sets it to 0, item 0 takes the address from the fields. Settings are
 * stored in the destructor, not on OK, and each way of cancelling must therefore set m_Cancelled
 * first.
 */
#include "designer/connection/TConnectionSetsForm.h"

#include "common/ClientConnection.h"
#include "designer/document/LanguageFile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Static, so a replacement applies to every later fill of the list in any instance.
std::function<QList<TConnectionSetsForm::Port>()> TConnectionSetsForm::ListPorts = MachineComPorts;

TConnectionSetsForm::TConnectionSetsForm(QWidget* owner, TClientConnection* hubLink,
                                         DeviceFields& fields)
    : QDialog(owner), m_Fields(fields) {
    setObjectName("ConnectionSetsForm");
    setWindowTitle("Yhteysasetukset");
    // CustomizeWindowHint with only the title hint leaves out the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    CancelBtn = new QPushButton("Peruuta", this);
    CancelBtn->setObjectName("CancelBtn");
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    YhteystapaRG = new RadioGroup("Yhteystapa", RadioGroup::ConnectionWays(), this);
    YhteystapaRG->setObjectName("YhteystapaRG");
    GroupBox2 = new QGroupBox("Yhteyden loki-ikkuna", this);
    GroupBox2->setObjectName("GroupBox2");
    LogFormCB = new QCheckBox("Suljetaan automaattisesti", GroupBox2);
    LogFormCB->setObjectName("LogFormCB");
    (new QVBoxLayout(GroupBox2))->addWidget(LogFormCB);
    Label1 = new QLabel("Käännä kannen alla olevat liukukytkimet asentoihin PC ja BOTTOM, "
                        "mikäli PC on kytketty VX-310:n riviliittimelle tai PC ja TOP, mikäli "
                        "PC on kytketty VX-310:n D-liittimeen.",
                        this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Kielitallennus = new QPushButton("Kielitallennus", this);
    Kielitallennus->setObjectName("Kielitallennus");
    // A hidden widget takes no room in the button row; KielitallennusClick is reached by mouse
    // only if the button is shown again.
    Kielitallennus->hide();
    GroupBox1 = new QGroupBox("COM portti", this);
    GroupBox1->setObjectName("GroupBox1");
    ComCB = new QComboBox(GroupBox1);
    ComCB->setObjectName("ComCB");
    ComCB->setMinimumContentsLength(18);
    (new QVBoxLayout(GroupBox1))->addWidget(ComCB);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(YhteystapaRG, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Kielitallennus);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(OkBtn, &QPushButton::clicked, this, &TConnectionSetsForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TConnectionSetsForm::CancelBtnClick);
    connect(YhteystapaRG, &RadioGroup::ItemClicked, this, &TConnectionSetsForm::YhteystapaRGClick);
    connect(Kielitallennus, &QPushButton::clicked, this, &TConnectionSetsForm::KielitallennusClick);

    // The texts set above are Finnish and stay for any language but 1 and 2. Loading must wait
    // until all widgets exist, since it works on the finished form.
    int language = fields.Language();
    if (language == 1 || language == 2)
        fields.LoadLanguage(this, designer::LanguageFileName(fields.ProgramFolder(), 6, language));
    m_Cancelled = false;

    FillComList();

    std::string com;
    // FillComList has selected the first port; that choice is dropped so that a port is
    // preselected only when the hub names it. A hub value of "3" looks for "COM3" among the port
    // names; without a match nothing is selected.
    ComCB->setCurrentIndex(-1);
    if (hubLink != nullptr && hubLink->GetDATA(COM_PORT, com)) {
        QString wanted = "COM" + QString::fromStdString(com).trimmed();
        for (int i = 0; i < ComCB->count(); ++i)
            if (ComCB->itemData(i).toString() == wanted) {
                ComCB->setCurrentIndex(i);
                break;
            }
    }

    LogFormCB->setChecked(fields.ReadAutoLogClose());

    // With a master device the cabling is fixed to item 0. Otherwise a slave address of 0 selects
    // item 1 and any other address item 0.
    if (fields.MasterDevice()) {
        YhteystapaRG->SetItemIndex(0);
        YhteystapaRG->setEnabled(false);
    } else {
        YhteystapaRG->SetItemIndex(fields.SlaveAddress() == 0 ? 1 : 0);
        YhteystapaRG->setEnabled(true);
    }
}

TConnectionSetsForm::~TConnectionSetsForm() {
    if (!m_Cancelled) {
        m_Fields.WriteConnectionSetups(m_RecordedCom, m_RecordedConnectionType);
        // LogFormCB is still alive here: Qt deletes the child widgets in the base class
        // destructor, after this body. The object behind m_Fields must outlive the dialog too.
        m_Fields.WriteAutoLogClose(LogFormCB->isChecked());
    }
}

// Each item shows the text from ComPortText but carries the bare port name as its data, which the
// constructor and GetComNumber rely on. An empty ListPorts function counts as no ports, and an
// empty list leaves index -1.
void TConnectionSetsForm::FillComList() {
    ComCB->clear();
    const QList<Port> ports = SortedComPorts(ListPorts ? ListPorts() : QList<Port>());
    for (const Port& p : ports)
        ComCB->addItem(ComPortText(p), p.name);
    ComCB->setCurrentIndex(ComCB->count() > 0 ? 0 : -1);
}

// Uses the item's data, the port name, so digits in the displayed text cannot be mistaken for the
// number.
void TConnectionSetsForm::GetComNumber(int& comNumber) const {
    comNumber =
        ComNumberIn(ComCB->currentIndex() >= 0 ? ComCB->currentData().toString() : QString());
}

bool TConnectionSetsForm::WriteHubComNumber(TClientConnection* hubLink) const {
    int com = 0;
    GetComNumber(com);
    if (com <= 0 || hubLink == nullptr)
        return false;
    return hubLink->SetDATA(COM_PORT, std::to_string(com));
}

// Takes effect at the click, with the address from UpDownPosition; OkBtnClick sets it once more
// from AddressEditNumber.
void TConnectionSetsForm::YhteystapaRGClick() {
    if (m_Fields.MasterDevice())
        return;
    if (YhteystapaRG->ItemIndex() == 0)
        m_Fields.SetSlaveAddress(m_Fields.UpDownPosition());
    else if (YhteystapaRG->ItemIndex() == 1)
        m_Fields.SetSlaveAddress(0);
}

// Item 1 needs no master check, because the constructor locks the group on item 0 for a master.
// With no item selected the address stays as it was.
void TConnectionSetsForm::OkBtnClick() {
    if (YhteystapaRG->ItemIndex() == 1)
        m_Fields.SetSlaveAddress(0);
    else if (YhteystapaRG->ItemIndex() == 0 && !m_Fields.MasterDevice())
        m_Fields.SetSlaveAddress(m_Fields.AddressEditNumber());
    done(1);
}

void TConnectionSetsForm::CancelBtnClick() {
    m_Cancelled = true;
    // The result 2 differs from both QDialog::Accepted (1) and Rejected (0), so a caller must not
    // test for Rejected.
    done(2);
}

// Qt calls this for Escape. Without the override the dialog would close with m_Cancelled still
// false and the destructor would store the settings.
void TConnectionSetsForm::reject() {
    CancelBtnClick();
}

// Uses the same form number 6 as the load in the constructor; the two must stay equal for a saved
// template to belong to this form.
void TConnectionSetsForm::KielitallennusClick() {
    m_Fields.SaveLanguage(
        this, designer::LanguageFileName(m_Fields.ProgramFolder(), 6, designer::TemplateLanguage));
}
