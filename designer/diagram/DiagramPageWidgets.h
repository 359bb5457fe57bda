#pragma once

// The widgets of the diagram page: the drawing surface and its overlay, the fixed controls, and
// the views of the model's name boxes, signs and text labels. Each view paints its model object
// and hands the edits to the page; none keeps state of its own beyond a drag in progress.

#include "designer/diagram/DiagramFixedControls.h"

#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace designer {

class TKytk_KaavioForm;
class TNameBox;
class TSymbol;
class TTextBox;

// PaintBox1: the sheet and the figures, and the mouse of the drawing surface.
class DiagramCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DiagramCanvas(TKytk_KaavioForm& page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TKytk_KaavioForm& page_;
};

// Above every child of the canvas: the figures' handles and the rubber band. Mouse-transparent.
class DiagramOverlay : public QWidget {
    Q_OBJECT
public:
    DiagramOverlay(TKytk_KaavioForm& page, QWidget* canvas);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKytk_KaavioForm& page_;
};

// Hands a control's press, move and release to the drawing surface, or swallows them.
class FixedMouse {
public:
    FixedMouse(TKytk_KaavioForm& page, QWidget& self, MouseRouting routing)
        : page_(page), self_(self), routing_(routing) {}
    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);

private:
    TKytk_KaavioForm& page_;
    QWidget& self_;
    MouseRouting routing_;
};

class FixedLabel : public QLabel {
    Q_OBJECT
public:
    FixedLabel(TKytk_KaavioForm& page, QWidget* parent, const FixedControlSpec& row);

protected:
    void mousePressEvent(QMouseEvent* event) override { mouse_.press(event); }
    void mouseMoveEvent(QMouseEvent* event) override { mouse_.move(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { mouse_.release(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mouse_.press(event); }

private:
    FixedMouse mouse_;
};

// An accessory picture, or a vertical cable text (PaintBox2, Modb4).
class FixedPicture : public QWidget {
    Q_OBJECT
public:
    FixedPicture(TKytk_KaavioForm& page, QWidget* parent, const FixedControlSpec& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { mouse_.press(event); }
    void mouseMoveEvent(QMouseEvent* event) override { mouse_.move(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { mouse_.release(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mouse_.press(event); }

private:
    FixedKind kind_;
    AccessoryPicture picture_;
    FixedMouse mouse_;
};

// A name box: the terminal picture (`box`) and the cable text (`cableBox`) over one TNameBox.
class NameBoxView : public QWidget {
    Q_OBJECT
public:
    NameBoxView(TKytk_KaavioForm& page, QWidget* parent, TNameBox& box);
    ~NameBoxView() override;
    TNameBox& model() const { return box_; }
    QWidget* cableBox() const { return cable_; }
    QMenu* popupMenu() const { return menu_; }
    QAction* propertiesItem() const { return properties_; }
    QAction* hideItem() const { return hide_; }
    // After the model changed: the cable text shown or hidden, the item's caption, both repainted.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TKytk_KaavioForm& page_;
    TNameBox& box_;
    QWidget* cable_;
    QMenu* menu_;
    QAction* properties_;
    QAction* hide_;
};

// Dragging with the left button keeps the grabbed spot under the mouse; the first move of a
// drag is reported to the page as one edit.
class DraggedView : public QWidget {
    Q_OBJECT
public:
    DraggedView(TKytk_KaavioForm& page, QWidget* parent) : QWidget(parent), page_(page) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual void movedTo(QPoint topLeft) = 0;
    void paintCornerMarks(QPainter& painter) const;
    TKytk_KaavioForm& page_;

private:
    QPoint press_;
    bool pressed_ = false;
    bool moved_ = false;
};

class SymbolView : public DraggedView {
    Q_OBJECT
public:
    SymbolView(TKytk_KaavioForm& page, QWidget* parent, TSymbol& sign);
    TSymbol& model() const { return sign_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void movedTo(QPoint topLeft) override;

private:
    TSymbol& sign_;
};

class TextBoxView : public DraggedView {
    Q_OBJECT
public:
    TextBoxView(TKytk_KaavioForm& page, QWidget* parent, TTextBox& label, bool withHint);
    TTextBox& model() const { return label_; }
    QMenu* popupMenu() const { return menu_; }
    // Sized to the text for the screen's pixels per inch.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void movedTo(QPoint topLeft) override;

private:
    TTextBox& label_;
    QMenu* menu_;
};

} // namespace designer
