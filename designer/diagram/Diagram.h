#pragma once

// The wiring diagram of one configuration as data: the title block, the five accessory
// switches, the user's figures, text labels and signs, the 16 terminal name boxes at their
// slots, and what is selected and grabbed. One coordinate system, the diagram's: the page shows
// it on one canvas that scrolls whole. The page paints from this model and asks it to do the
// edits; the file (DiagramFile.h) stores it.

#include "designer/diagram/Figures.h"
#include "designer/diagram/TNameBox.h"
#include "designer/diagram/TSymbol.h"
#include "designer/diagram/TTextBox.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Tables;

namespace designer {

// The title block's nine texts, named after the page's edits.
struct DiagramTitles {
    QString Company;       // CompanyEdit
    QString Address;       // AddressEdit
    QString Kohde1;        // target row 1
    QString Kohde2;        // target row 2
    QString Sisalto1;      // content row 1
    QString Sisalto2;      // content row 2
    QString Pvm;           // date
    QString Suunnittelija; // designer
    QString PiirNro;       // drawing number

    // The texts of a cleared diagram, with today's date as the title block shows it.
    static DiagramTitles Defaults(const QString& today);
    friend bool operator==(const DiagramTitles&, const DiagramTitles&) = default;
};

// The picture window's accessory switches, in the file's order.
struct Accessories {
    bool batteryBackup = false; // Akkuvarmistus
    bool fieldBus = true;       // Vayla_Btn
    bool gsmModem = true;       // GSM_Btn
    bool transformer = true;    // MuuntajaBtn
    bool modbusAdapter = false; // ModbusBtn
    friend bool operator==(const Accessories&, const Accessories&) = default;
};

// Today's date for the title block, from a clock that tests replace, and the one date that the
// first synchronisation of a program run sets. The diagram page holds one for the program's run.
class TitleDate {
public:
    using Clock = std::function<QDate()>;
    explicit TitleDate(Clock clock = &QDate::currentDate, QLocale locale = QLocale::system());

    // Today in the locale's short date format.
    QString Today() const;
    // Today's text on the first call, nothing on later ones.
    std::optional<QString> TakeFirstSyncDate();

private:
    Clock clock_;
    QLocale locale_;
    bool synced_ = false;
};

// A terminal's place (the box's left and top) and its box, none while the terminal has no device.
struct NameBoxSlot {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::unique_ptr<TNameBox> box;
};

// What a select press found: the object that reacted, and for a figure whether a handle was
// grabbed (the cross cursor) or the figure itself (the size-all cursor).
struct SelectPressResult {
    enum class Hit { Nothing, Sign, Label, Figure };
    Hit hit = Hit::Nothing;
    TSymbol* sign = nullptr;
    TTextBox* label = nullptr;
    TGraphicBase* figure = nullptr;
    bool onHandle = false;
};

class Diagram {
public:
    static constexpr int kMeasureSlots = 8; // M1-M8
    static constexpr int kRelaySlots = 6;   // R1-R6
    static constexpr int kOutputSlots = 2;  // Y1-Y2
    static constexpr const char* kDefaultCompany = "KELVO";
    static constexpr const char* kDefaultContent = "KELVO VX-310 KYTKENTÄKAAVIO";

    // Empty slots at their places, no objects, an empty title block, the switches as the
    // picture window starts with them.
    Diagram();
    Diagram(Diagram&&) = default;
    Diagram& operator=(Diagram&&) = default;

    // Deletes every object and box and resets the title block; the switches stay.
    void ClearDiagram(const TitleDate& date);
    // Brings the name boxes in line with the configuration's points M1-M8, R1-R6 and Y1-Y2: a
    // box for every named point, none for an unnamed one. An existing box gets new name lines
    // only when the point's name is not what its lines spell; its positions, wiring, terminal
    // texts and cable stay. The first call of the run also sets the date.
    void SyncNameBoxes(const Tables& tables, TitleDate& date);

    // The select tool's press at (x, y): signs, then labels, then lines, then rectangles, each in
    // list order; the first object hit toggles its selection, every other one is deselected. A
    // figure hit is also grabbed, by a handle within reach or as a whole.
    SelectPressResult SelectPress(std::int32_t x, std::int32_t y, int pixelsPerInch);
    // The figure that the last select press grabbed; none after a release or once it is deleted.
    TGraphicBase* Grabbed() const { return grabbed_; }
    bool GrabbedOnHandle() const { return grabbedOnHandle_; }
    void ReleaseGrab();

    // Deletes the selected figures, then the selected labels, then the selected signs; the
    // number deleted (each one an edit).
    int DeleteSelected();

    // The slot of a terminal: kind 'M', 'R' or 'Y' and its 0-based index; null outside them.
    NameBoxSlot* Slot(QChar kind, int index);
    const NameBoxSlot* Slot(QChar kind, int index) const;
    // Number of boxes in all slots.
    int NameBoxCount() const;

    DiagramTitles titles;
    Accessories accessories;
    std::vector<std::unique_ptr<TGraphicBase>> figures; // lines and rectangles, in file order
    std::vector<std::unique_ptr<TTextBox>> textBoxes;
    std::vector<std::unique_ptr<TSymbol>> symbols;
    std::array<NameBoxSlot, kMeasureSlots> mSlots;
    std::array<NameBoxSlot, kOutputSlots> ySlots;
    std::array<NameBoxSlot, kRelaySlots> rSlots;

private:
    TGraphicBase* grabbed_ = nullptr;
    bool grabbedOnHandle_ = false;
};

// The place of a terminal's slot in diagram coordinates, by kind and 0-based index.
struct SlotPlace {
    char kind;
    int index;
    std::int32_t x;
    std::int32_t y;
};
extern const std::array<SlotPlace, 16> kSlotPlaces;

} // namespace designer
