#pragma once

// The terminal picture page: the controller drawn with a name panel beside each of its
// terminals (M1-M8 and Y1-Y2 on the left, R1-R6 on the right), the LED names written upwards in
// the middle, the device identifier below, and the supply and accessory panels. Every control
// keeps its designed pixel place on a fixed 810 x 494 page inside a scroll area; the page only
// shows what the configuration holds, nothing on it is edited.

#include <QFrame>
#include <QScrollArea>

#include <array>

class QLabel;
class Tables;

namespace designer {

// A panel with a caption and small terminal blocks, as the name, supply and accessory panels.
class TerminalPanel : public QFrame {
    Q_OBJECT
public:
    TerminalPanel(const QString& name, const QRect& place, const QString& caption, QWidget* parent);
    QString Caption() const;
    void SetCaption(const QString& caption);
    // A block at `place` inside the panel, with an optional sign ("+", "-").
    void AddBlock(const QRect& place, const QString& sign = {});

private:
    QLabel* caption_;
};

// One LED's box; it paints its own name upwards.
class LedNameBox : public QWidget {
    Q_OBJECT
public:
    LedNameBox(const QString& name, QWidget* parent);
    void SetLedName(const QString& name);
    QString LedName() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

class TKytk_KuvaForm : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kPageWidth = 810;
    static constexpr int kPageHeight = 494;

    explicit TKytk_KuvaForm(QWidget* parent = nullptr);

    // The 810 x 494 page with every control on it (what a capture of the picture takes).
    QWidget* Page() const { return page_; }

    void BindTerminalPanels();
    // The point names of `tables`, and "Laitetunnus: " with the device identifier.
    void FillTerminalPicture(const Tables& tables, const QString& deviceId);

    QWidget* Image1;
    QLabel* LaitetunnusLbl;
    std::array<TerminalPanel*, 8> Panel_M{};
    std::array<TerminalPanel*, 2> Panel_Y{};
    std::array<TerminalPanel*, 6> Panel_R{};
    std::array<QWidget*, 8> Panel_D{};
    std::array<LedNameBox*, 8> PaintBox{};
    TerminalPanel* Kayttojannite;
    TerminalPanel* Akku;
    TerminalPanel* GsmModem;
    TerminalPanel* RS485;
    QWidget* BatHidden1;
    QWidget* BatHidden2;
    QWidget* ModemHidden1;
    QWidget* ModemHidden2;
    QWidget* BusHidden1;
    QWidget* BusHidden2;

    // Panel_M1-M8, Panel_Y1-Y2, Panel_R1-R6, in that order; filled by BindTerminalPanels.
    std::array<TerminalPanel*, 16> terminalPanels{};
    std::array<QWidget*, 8> ledPanels{};
    std::array<LedNameBox*, 8> ledPaintBoxes{};

private:
    void buildLabels();
    void buildNamePanels();
    void buildLeds();
    void buildSupplyPanels();
    void buildCovers();

    QWidget* page_;
    const Tables* tables = nullptr;
};

} // namespace designer
