/*
 * Lets the user pair a source device and measurement with a target device and measurement, and
 * turns the choice into a transfer plus settings of the switch entries. Prepare has to run after
 * construction: it copies the switch entries into switches_ and fills the boxes together with
 * parallel lists, in which a box's row finds its address, type, NV number, bit or function code.
 * OkBtnClick and MeasureCBox2Change call ComputeTransfer on a bus master and then
 * ApplySpecialSettings, while UseBtnClick goes straight to ApplySpecialSettings. These work on
 * switches_, and OkBtnClick alone writes it back to the tables.
 */
#include "designer/main/TBindausForm.h"

#include "designer/document/LanguageFile.h"
#include "designer/document/NVTable.h"
#include "designer/main/TMainForm.h"
#include "designer/main/WidgetLanguage.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace designer {

namespace {
// Added by FillMeasureList as the last row of both measurement boxes. It has no partner in
// SourceNumbers or TargetNumbers, which is how NVIndexFromList notices that no real measurement is
// selected.
const char* const NewNumberItem = "Anna uusi NV-numero";
const char* const PointNames[7] = {
    "Lukituspiste P1 (B13)", "Lukituspiste P2 (B14)", "Suuntaissiirto (B15)", "Tilatieto 1 (B16)",
    "Tilatieto 2 (B17)",     "Tilatieto 3 (B18)",     "Tilatieto 4 (B19)"};
// Label numbers of the rows B13..B19 as the form names them.
const int PointLabelNumbers[7] = {11, 12, 13, 14, 18, 17, 16};

// Splits text whose lines end in CR LF. "A\r\nB\r\n" splits into "A", "B" and an empty tail, and
// the tail is dropped so that the rows match the measurements one to one. An empty text gives an
// empty list, not a list with one blank row.
QStringList Lines(const QString& crlfText) {
    QStringList lines = crlfText.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TBindausForm::TBindausForm(QWidget* owner, bool master, bool vxnet, const QString& programFolder)
    : QDialog(owner), master_(master), vxnet_(vxnet), programFolder_(programFolder) {
    setObjectName("BindausForm");
    setWindowTitle(QString::fromUtf8("Verkossa siirrettävän mittauksen luonti"));
    auto label = [](const char* name, const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // NoInsert keeps Enter in an editable box from adding the typed text as a new row. An extra
    // row would shift the box against the number and bit lists that are read by the same row
    // index.
    auto combo = [](const char* name, bool editable, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };

    GroupBox1 = new QGroupBox(QStringLiteral("Luetaan"), this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = label("Label1", QStringLiteral("Laitteelta:"), GroupBox1);
    DeviceCBox = combo("DeviceCBox", false, GroupBox1);
    Label3 = label("Label3", QStringLiteral("Mittaus:"), GroupBox1);
    MeasureCBox = combo("MeasureCBox", true, GroupBox1);
    auto* g1 = new QGridLayout(GroupBox1);
    g1->addWidget(Label1, 0, 0);
    g1->addWidget(DeviceCBox, 0, 1);
    g1->addWidget(Label3, 1, 0);
    g1->addWidget(MeasureCBox, 1, 1);
    g1->setColumnStretch(1, 1);

    GroupBox2 = new QGroupBox(QString::fromUtf8("Lähetetään"), this);
    GroupBox2->setObjectName("GroupBox2");
    Label4 = label("Label4", QStringLiteral("Laitteelle:"), GroupBox2);
    DeviceCBox2 = combo("DeviceCBox2", false, GroupBox2);
    Label2 = label("Label2", QStringLiteral("Mittaus:"), GroupBox2);
    MeasureCBox2 = combo("MeasureCBox2", true, GroupBox2);
    auto* g2 = new QGridLayout(GroupBox2);
    g2->addWidget(Label4, 0, 0);
    g2->addWidget(DeviceCBox2, 0, 1);
    g2->addWidget(Label2, 1, 0);
    g2->addWidget(MeasureCBox2, 1, 1);
    g2->setColumnStretch(1, 1);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Sulje"), this);
    CancelBtn->setObjectName("CancelBtn");
    kielitallennus = new QPushButton(QStringLiteral("kielitallennus"), this);
    kielitallennus->setObjectName("kielitallennus");
    kielitallennus->setVisible(false);
    BittiLabel = label("BittiLabel", QStringLiteral("Digitaalitulon numero:"), this);
    BittiLabel->setVisible(false);
    BittiEdit = new QLineEdit(QStringLiteral("1"), this);
    BittiEdit->setObjectName("BittiEdit");
    BittiEdit->setMaxLength(3);
    BittiEdit->setVisible(false);
    ExpandBtn = new QPushButton(QStringLiteral("Erikoisasetukset >>"), this);
    ExpandBtn->setObjectName("ExpandBtn");

    SpecialEditPanel = new QWidget(this);
    SpecialEditPanel->setObjectName("SpecialEditPanel");
    auto* sp = new QGridLayout(SpecialEditPanel);
    Label6 = label("Label6", QString::fromUtf8("Vastaanottavan laitteen väylämittauspiste"),
                   SpecialEditPanel);
    Label7 = label("Label7", QStringLiteral("Mittaustieto otetaan vastaan toimintona"),
                   SpecialEditPanel);
    Label9 =
        label("Label9", QString::fromUtf8("Lähettävän laitteen kanavan nro"), SpecialEditPanel);
    sp->addWidget(Label6, 0, 0);
    sp->addWidget(Label7, 0, 1);
    sp->addWidget(Label9, 0, 2);
    // Builds the rows for B13 to B19, with k as the index into switches_ as well. The names are
    // made in temporary byte arrays, whose constData stays valid until the end of the statement;
    // label and combo copy it into a QString before that. EditHidden gets a parent but no place in
    // the grid.
    for (int k = 0; k < 7; ++k) {
        const auto i = static_cast<size_t>(k);
        PointLabel[i] =
            label(QByteArray("Label" + QByteArray::number(PointLabelNumbers[k])).constData(),
                  QString::fromUtf8(PointNames[k]), SpecialEditPanel);
        FunctionCB[i] = combo(QByteArray("ComboBox" + QByteArray::number(k + 1)).constData(), false,
                              SpecialEditPanel);
        // The width comes from 30 characters instead of the longest function text, so filling the
        // box later does not stretch the panel.
        FunctionCB[i]->setMinimumContentsLength(30);
        FunctionCB[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        ChannelEdit[i] = new QLineEdit(SpecialEditPanel);
        ChannelEdit[i]->setObjectName(QStringLiteral("Edit%1").arg(22 + k));
        ChannelEdit[i]->setMaximumWidth(50);
        EditHidden[i] = new QLineEdit(SpecialEditPanel);
        EditHidden[i]->setObjectName(QStringLiteral("Edit%1").arg(2 + k));
        EditHidden[i]->setVisible(false);
        sp->addWidget(PointLabel[i], k + 1, 0);
        sp->addWidget(FunctionCB[i], k + 1, 1);
        sp->addWidget(ChannelEdit[i], k + 1, 2);
    }
    UseBtn = new QPushButton(QString::fromUtf8("Käytä"), this);
    UseBtn->setObjectName("UseBtn");
    BictOhjeLabel = label("BictOhjeLabel", QString(), this);
    BictOhjeLabel->setWordWrap(true);
    Label5 = label("Label5",
                   QString::fromUtf8("HUOM! Tee kriittisimmät mittaustensiirrot ensimmäiseksi, "
                                     "jolloin ne siirtyvät väylällä nopeammin"),
                   this);
    Label5->setVisible(false);
    sp->addWidget(BictOhjeLabel, 8, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    layout->addLayout(groups);
    auto* expand = new QHBoxLayout;
    expand->addWidget(ExpandBtn);
    expand->addStretch();
    layout->addLayout(expand);
    layout->addWidget(SpecialEditPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(kielitallennus);
    buttons->addStretch();
    buttons->addWidget(UseBtn);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks by itself when
    // ExpandBtnClick shows or hides the special settings.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BictOhjeLabel->setText(
        master_ ? QString::fromUtf8("Nämä asetukset koskevat vain master-laitetta ja silloin kun "
                                    "master-laite ottaa tilatietoja väylältä!")
                : QString::fromUtf8("Nämä asetukset muutettava, jos tämä laite ottaa vastaan "
                                    "tilatietoja väylältä!"));
    BictOhjeLabel->setVisible(true);

    connect(OkBtn, &QPushButton::clicked, this, &TBindausForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ExpandBtn, &QPushButton::clicked, this, &TBindausForm::ExpandBtnClick);
    connect(UseBtn, &QPushButton::clicked, this, &TBindausForm::UseBtnClick);
    connect(DeviceCBox, &QComboBox::activated, this, &TBindausForm::DeviceCBoxChange);
    connect(DeviceCBox2, &QComboBox::activated, this, &TBindausForm::DeviceCBox2Change);
    connect(MeasureCBox2, &QComboBox::activated, this, &TBindausForm::MeasureCBox2Change);
    connect(kielitallennus, &QPushButton::clicked, this, &TBindausForm::kielitallennusClick);

    // ExpandBtnClick flips the state it finds, so the flag is set to the opposite of the wanted
    // start. A master starts from true and ends collapsed, with the device lists in view; another
    // controller starts from false and ends in the settings layout.
    expanded_ = true; // the first ExpandBtnClick gives the start layout
    if (!master_)
        expanded_ = false;
    ExpandBtnClick();

    // Languages 1 and 2 have their texts loaded from a file over the built-in ones; with another
    // value the Finnish texts above stay.
    const int language = GetLanguage();
    if (language == 1 || language == 2)
        LoadWidgetLanguage(LanguageFileName(programFolder_, 4, language), this);
}

void TBindausForm::ExpandBtnClick() {
    // Toggles between the transfer lists and the special settings. A master sees the lists in both
    // states. Without master the open state hides both groups and ExpandBtn itself, so the user
    // has no button to leave it. Channel numbers appear in that layout unless vxnet_ is set.
    if (expanded_) {
        // Collapsed: the device and measurement lists only.
        GroupBox1->setVisible(true);
        GroupBox2->setVisible(true);
        ExpandBtn->setVisible(true);
        SpecialEditPanel->setVisible(false);
        UseBtn->setVisible(false);
        ExpandBtn->setText(QStringLiteral("Erikoisasetukset >>"));
        expanded_ = false;
        return;
    }
    SpecialEditPanel->setVisible(true);
    UseBtn->setVisible(true);
    if (master_) {
        GroupBox1->setVisible(true);
        GroupBox2->setVisible(true);
        ExpandBtn->setVisible(true);
        Label9->setVisible(false);
        for (QLineEdit* e : ChannelEdit)
            e->setVisible(false);
    } else {
        Label9->setVisible(!vxnet_);
        for (QLineEdit* e : ChannelEdit)
            e->setVisible(!vxnet_);
        GroupBox1->setVisible(false);
        GroupBox2->setVisible(false);
        ExpandBtn->setVisible(false);
    }
    ExpandBtn->setText(QStringLiteral("<< Erikoisasetukset"));
    expanded_ = true;
}

// Loads the dialog from the tables and keeps the pointer for OkBtnClick, so the tables must
// outlive the dialog's use. The switch entries are copied whole, and edits stay in the copy until
// OK.
void TBindausForm::Prepare(Tables* tables, int slaveAddress) {
    tables_ = tables;
    SlaveAddress = slaveAddress;
    switches_ = tables->switchbict;
    ShowChannelNumbers();

    DeviceCBox->clear();
    DeviceCBox2->clear();
    sourceAddresses_.clear();
    sourceTypes_.clear();
    // The broadcast row has no device behind it, so the target vectors start with an entry of
    // their own, address 0 and type 1. A device in row 0 of DeviceCBox is therefore in row 1 of
    // DeviceCBox2, and each box must be read with its own vectors.
    targetAddresses_ = {0};
    targetTypes_ = {1};
    DeviceCBox2->addItem(QStringLiteral("Kaikki laitteet (broadcast)"));
    // Every device with a type is offered, however many there are.
    for (int address = 0; address < Tables::kBusDeviceCount; ++address) {
        const Tables::BUSDEVICE& d = tables->busdevice[static_cast<size_t>(address)];
        if (d.deviceType == 0)
            continue;
        const QString text = u'"' + d.deviceId + QStringLiteral("\"  ") + d.name;
        DeviceCBox->addItem(text);
        sourceAddresses_.push_back(address);
        sourceTypes_.push_back(d.deviceType);
        DeviceCBox2->addItem(text);
        targetAddresses_.push_back(address);
        targetTypes_.push_back(d.deviceType);
    }
    // Selecting a row from code does not emit activated, so the measurement lists are filled by
    // hand after each selection. With no devices the index is -1, FillMeasureList uses type 0, and
    // ComputeTransfer later refuses the transfer.
    DeviceCBox->setCurrentIndex(DeviceCBox->count() > 0 ? 0 : -1);
    FillMeasureList(1);
    DeviceCBox2->setCurrentIndex(0);
    FillMeasureList(2);
    FillFunctionLists();
}

// Refills one side's measurement box for the device selected there: side 1 lists what the source
// type can send, the other side what the target type can receive. Names, numbers and bits are
// replaced together because the same row index reads all three.
void TBindausForm::FillMeasureList(int side) {
    const NVTable nv;
    QComboBox* devices = side == 1 ? DeviceCBox : DeviceCBox2;
    const std::vector<int>& types = side == 1 ? sourceTypes_ : targetTypes_;
    const int index = devices->currentIndex();
    const int type = index >= 0 && index < static_cast<int>(types.size())
                         ? types[static_cast<size_t>(index)]
                         : 0;
    const int direction = side == 1 ? NVTable::Send : NVTable::Receive;
    QString numbers;
    const QStringList names = Lines(nv.MeasurementList(type, direction, numbers));
    QComboBox* box = side == 1 ? MeasureCBox : MeasureCBox2;
    box->clear();
    box->addItems(names);
    box->addItem(QString::fromLatin1(NewNumberItem));
    box->setCurrentIndex(0);
    if (side == 1) {
        SourceNumbers = Lines(numbers);
        SourceBits = nv.BitList(type, direction);
    } else {
        TargetNumbers = Lines(numbers);
        TargetBits = nv.BitList(type, direction);
    }
}

// Offers the codes 0 to 254 for the seven points, leaving out those whose text contains "Point".
// The gaps mean that a row is not the code itself, so FunctionCodes keeps the code of each row.
// Code 5 is shown with "(F05)" at its end.
void TBindausForm::FillFunctionLists() {
    for (int k = 0; k < 7; ++k) {
        const auto i = static_cast<size_t>(k);
        FunctionCB[i]->clear();
        FunctionCodes[i].clear();
        for (int n = 0; n <= 254; ++n) {
            const QString text = Tables::InputFunctionText(n);
            if (text.contains(u"Point"))
                continue;
            FunctionCB[i]->addItem(text + QStringLiteral(" (F") +
                                   QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')) + u')');
            FunctionCodes[i].push_back(n);
        }
        // Selects the row of the entry's present code. A code that was left out of the list gives
        // -1, an empty selection.
        const auto it =
            std::find(FunctionCodes[i].begin(), FunctionCodes[i].end(), switches_[i].fCode);
        FunctionCB[i]->setCurrentIndex(
            it == FunctionCodes[i].end() ? -1 : static_cast<int>(it - FunctionCodes[i].begin()));
    }
}

// Channel numbers count from 1 on screen and from 0 in bitNumber: a stored 4 is shown as 5, and
// ApplySpecialSettings subtracts the 1 again.
void TBindausForm::ShowChannelNumbers() {
    for (int k = 0; k < 7; ++k)
        ChannelEdit[static_cast<size_t>(k)]->setText(
            QString::number(switches_[static_cast<size_t>(k)].bitNumber + 1));
}

// Reads the leading digits and stops at the first other character, so "12a" gives 12 and an empty
// field gives 0. Six digits at most are taken, which keeps the value within int. The 0 becomes bit
// number -1 in ApplySpecialSettings and is shown as 0 again.
int TBindausForm::ReadChannelNumber(const QLineEdit* edit) {
    const QString text = edit->text();
    int value = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9' || digits >= 6)
            break;
        value = value * 10 + (c.unicode() - u'0');
        ++digits;
    }
    return value;
}

void TBindausForm::DeviceCBoxChange() {
    FillMeasureList(1);
}

void TBindausForm::DeviceCBox2Change() {
    FillMeasureList(2);
}

// Accepts one to three digits with a value up to 255, blanks around them ignored. "007" gives 7;
// "256" and "12a" are refused, value stays untouched, and ComputeTransfer then tries the list.
bool TBindausForm::TypedNumber(const QComboBox* box, int& value) {
    const QString text = box->currentText().trimmed();
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    const int v = text.toInt();
    if (v >= 256)
        return false;
    value = v;
    return true;
}

bool TBindausForm::NVIndexFromList(const QComboBox* box, const QStringList& numbers,
                                   int& value) const {
    int index = box->currentIndex();
    // A typed text that is no item's text counts as the first item.
    if (index >= 0 && box->currentText() != box->itemText(index))
        index = 0;
    // No selection also counts as the first row, so an empty number list fails at the size test
    // below.
    if (index < 0)
        index = 0;
    if (index >= numbers.size())
        return false; // "Anna uusi NV-numero" or an empty list
    bool ok = false;
    value = numbers[index].toInt(&ok);
    return ok;
}

// Works on a copy of Transfer and stores it once both NV numbers are known, so a refused attempt
// leaves the earlier transfer whole. With quiet set it fails without a message, which
// MeasureCBox2Change needs because the user is still choosing.
bool TBindausForm::ComputeTransfer(bool quiet) {
    const int s = DeviceCBox->currentIndex();
    const int t = DeviceCBox2->currentIndex();
    if (s < 0 || s >= static_cast<int>(sourceAddresses_.size()) || t < 0 ||
        t >= static_cast<int>(targetAddresses_.size())) {
        if (!quiet)
            platform::ui::MessageBox(QString::fromUtf8("Valitse lähettävä ja vastaanottava laite."),
                                     windowTitle(), platform::ui::Buttons::Ok,
                                     platform::ui::Icon::Warning, this);
        return false;
    }
    Tables::BICT transfer = Transfer;
    transfer.sourceAddress = sourceAddresses_[static_cast<size_t>(s)];
    transfer.targetAddress = targetAddresses_[static_cast<size_t>(t)];
    int sourceNV = 0;
    int targetNV = 0;
    // A typed number wins over the selected row; the list is asked when the text is no number from
    // 0 to 255.
    const bool sourceOk =
        TypedNumber(MeasureCBox, sourceNV) || NVIndexFromList(MeasureCBox, SourceNumbers, sourceNV);
    const bool targetOk = TypedNumber(MeasureCBox2, targetNV) ||
                          NVIndexFromList(MeasureCBox2, TargetNumbers, targetNV);
    if (!sourceOk || !targetOk) {
        if (!quiet)
            platform::ui::MessageBox(
                QString::fromUtf8("Kirjoita mittauksen NV-numero (0...255) kenttään \"%1\".")
                    .arg(QString::fromLatin1(NewNumberItem)),
                windowTitle(), platform::ui::Buttons::Ok, platform::ui::Icon::Warning, this);
        return false;
    }
    transfer.sourceNV = sourceNV;
    transfer.targetNV = targetNV;
    Transfer = transfer;
    return true;
}

// Brings the widgets' values into switches_ and gives the transfer its switch entry. hasTransfer_
// and Transfer must be up to date first, as they decide whether an entry is written and which one.
// The document is not touched here.
void TBindausForm::ApplySpecialSettings() {
    // The entry's index is the target measurement's bit plus the start of the target's block.
    // Broadcast address 255 and this controller's own address use the block at 0; other targets
    // start at their address times kSwitchPointsPerBlock.
    const int base = Transfer.targetAddress == 255 || Transfer.targetAddress == SlaveAddress
                         ? 0
                         : Transfer.targetAddress * Tables::kSwitchPointsPerBlock;
    for (int k = 0; k < 7; ++k) {
        const auto i = static_cast<size_t>(k);
        // A box without a selection has index -1 and is read as its first row.
        const int index = std::max(0, FunctionCB[i]->currentIndex());
        if (index < static_cast<int>(FunctionCodes[i].size()))
            switches_[i].fCode = FunctionCodes[i][static_cast<size_t>(index)];
    }
    auto bitAt = [](const std::vector<int>& bits, int index) {
        index = std::max(0, index);
        return index < static_cast<int>(bits.size()) ? bits[static_cast<size_t>(index)] : 0;
    };
    const int targetBit = bitAt(TargetBits, MeasureCBox2->currentIndex());
    const int switchIndex = targetBit + base;
    // Only addresses 0..31 have switch entries; a transfer to a higher address gets none.
    const bool inTable = switchIndex >= 0 && switchIndex < Tables::kSwitchBictCount;
    // With a slave address the bit numbers of the seven points come from the channel fields. With
    // address 0 those fields are not read, and the bit of the chosen source measurement goes into
    // the transfer's own entry.
    if (SlaveAddress != 0) {
        for (int k = 0; k < 7; ++k)
            switches_[static_cast<size_t>(k)].bitNumber =
                ReadChannelNumber(ChannelEdit[static_cast<size_t>(k)]) - 1;
    } else if (inTable && hasTransfer_) {
        switches_[static_cast<size_t>(switchIndex)].bitNumber =
            bitAt(SourceBits, MeasureCBox->currentIndex());
    }
    if (hasTransfer_) {
        Transfer.switchIndex = inTable ? switchIndex : 0;
        if (inTable)
            switches_[static_cast<size_t>(switchIndex)].inBict = Transfer;
    }
    // The invert flag is derived from the function code, so this runs after the codes are stored.
    // Codes 62, 65, 71 and 73 set it to 1, and another code clears an earlier 1.
    for (int k = 0; k < 7; ++k) {
        Tables::SWITCHBICT& s = switches_[static_cast<size_t>(k)];
        s.invert = (s.fCode == 62 || s.fCode == 65 || s.fCode == 71 || s.fCode == 73) ? 1 : 0;
    }
}

void TBindausForm::OkBtnClick() {
    // The settings-only layout of a controller that is not the bus master makes no transfer.
    if (master_) {
        if (!ComputeTransfer(false))
            return;
        hasTransfer_ = true;
    }
    // Comes after ComputeTransfer so that the entry is built from the final choice, and before the
    // copy to the tables. A refused transfer has already returned, leaving the dialog open and the
    // tables as they were.
    ApplySpecialSettings();
    if (tables_)
        tables_->switchbict = switches_;
    accept();
}

void TBindausForm::UseBtnClick() {
    // Shows the numbers again after storing them, so with a slave address a field typed as "12a"
    // comes back as 12. The tables wait for OK.
    ApplySpecialSettings();
    ShowChannelNumbers();
}

void TBindausForm::MeasureCBox2Change() {
    // Without master there is no transfer to compute. A choice that gives no NV number, such as
    // the last row, is passed over quietly and leaves the working entries alone.
    if (master_ && ComputeTransfer(true)) {
        hasTransfer_ = true;
        ApplySpecialSettings();
    }
    ShowChannelNumbers();
}

void TBindausForm::kielitallennusClick() {
    SaveWidgetLanguage(LanguageFileName(programFolder_, 4, TemplateLanguage), this);
}

} // namespace designer
