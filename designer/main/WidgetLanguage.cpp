/*
 * Lets a language file read and replace the visible texts of a Qt form. A WidgetComponent wraps
 * one QObject and answers the LanguageComponent questions about it: name, class, caption, text,
 * hint and lines. The two functions at the end wrap the form as a root and pass it to LoadLanguage
 * or SaveLanguage; the rest of the tree is wrapped on demand through ownedComponents. Nothing is
 * registered per widget: what an object supports is found by qobject_cast at each call, so the
 * read, write and hasProperty branches must name the same types.
 */
#include "designer/main/WidgetLanguage.h"

#include "designer/document/LanguageFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <memory>

namespace designer {
namespace {

// A page of a tab widget carries its caption in the tab bar.
QTabWidget* tabOwner(QObject* object, int* index) {
    auto* page = qobject_cast<QWidget*>(object);
    if (!page)
        return nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the grandparent
    // of a page, not its parent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack)
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(page);
    // indexOf gives -1 for a widget that is not a page. The index is then -1 as well, so callers
    // may use it only when the returned pointer is not null.
    return *index >= 0 ? tabs : nullptr;
}

class WidgetComponent : public LanguageComponent {
public:
    explicit WidgetComponent(QObject* object) : object_(object) {}

    QString name() const override { return object_->objectName(); }

    QString className() const override {
        // The three types given a class name of their own here are the ones lines() and setLines()
        // handle; everything else is a plain TComponent without lines.
        if (qobject_cast<QComboBox*>(object_))
            return QStringLiteral("TComboBox");
        if (qobject_cast<QListWidget*>(object_))
            return QStringLiteral("TListBox");
        if (qobject_cast<QPlainTextEdit*>(object_))
            return QStringLiteral("TMemo");
        return QStringLiteral("TComponent");
    }

    bool hasProperty(const QString& property) const override {
        if (property == u"Caption")
            return hasCaption();
        // A combo box counts as having Text only while it is editable; otherwise its text is one
        // of its items and is reached through the lines.
        if (property == u"Text")
            return qobject_cast<QLineEdit*>(object_) || editableCombo();
        if (property == u"Hint")
            return qobject_cast<QWidget*>(object_) || qobject_cast<QAction*>(object_);
        return false;
    }

    QString property(const QString& property) const override {
        if (property == u"Caption")
            return caption();
        if (property == u"Text") {
            if (auto* edit = qobject_cast<QLineEdit*>(object_))
                return edit->text();
            if (QComboBox* combo = editableCombo())
                return combo->currentText();
            return {};
        }
        if (property == u"Hint") {
            if (auto* w = qobject_cast<QWidget*>(object_))
                return w->toolTip();
            // An action with no tooltip set reports one derived from its text, so a tooltip equal
            // to the text is treated as no hint.
            if (auto* a = qobject_cast<QAction*>(object_))
                return a->toolTip() == a->text() ? QString() : a->toolTip();
        }
        return {};
    }

    void setProperty(const QString& property, const QString& value) override {
        if (property == u"Caption") {
            setCaption(value);
        } else if (property == u"Text") {
            // setText emits textChanged but not textEdited, so handlers tied to textEdited do not
            // take a loaded text for typing by the user.
            if (auto* edit = qobject_cast<QLineEdit*>(object_))
                edit->setText(value);
            else if (QComboBox* combo = editableCombo())
                combo->setEditText(value);
        } else if (property == u"Hint") {
            if (auto* w = qobject_cast<QWidget*>(object_))
                w->setToolTip(value);
            else if (auto* a = qobject_cast<QAction*>(object_))
                a->setToolTip(value);
        }
    }

    QStringList lines() const override {
        QStringList out;
        if (auto* combo = qobject_cast<QComboBox*>(object_)) {
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        } else if (auto* list = qobject_cast<QListWidget*>(object_)) {
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(object_)) {
            // An empty memo gives one empty line, not an empty list, because split keeps empty
            // parts.
            out = memo->toPlainText().split(u'\n');
        }
        return out;
    }

    void setLines(const QStringList& lines) override {
        if (auto* combo = qobject_cast<QComboBox*>(object_)) {
            // The selection is kept by position, so the same choice stays selected after its text
            // has been translated.
            const int current = combo->currentIndex();
            // Items are overwritten by index and never removed. With three items and two lines,
            // items 0 and 1 get new texts and item 2 keeps its old one; with four lines a fourth
            // item is added.
            for (int i = 0; i < lines.size(); ++i) {
                if (i < combo->count())
                    combo->setItemText(i, lines[i]);
                else
                    combo->addItem(lines[i]);
            }
            if (current >= 0 && current < combo->count())
                combo->setCurrentIndex(current);
        } else if (auto* list = qobject_cast<QListWidget*>(object_)) {
            for (int i = 0; i < lines.size(); ++i) {
                if (i < list->count())
                    list->item(i)->setText(lines[i]);
                else
                    list->addItem(lines[i]);
            }
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(object_)) {
            // Unlike the two lists, a memo is replaced as a whole, so fewer lines shorten it.
            memo->setPlainText(lines.join(u'\n'));
        }
    }

    std::vector<LanguageComponent*> ownedComponents() const override {
        // The wrappers are made on the first call and reused, so children added to the object
        // later are missed once the list is filled. The returned pointers belong to this component
        // and die with it.
        if (children_.empty()) {
            for (QObject* child : object_->children()) {
                // Layouts and Qt's own helpers carry no texts of the form.
                if (!qobject_cast<QWidget*>(child) && !qobject_cast<QAction*>(child))
                    continue;
                children_.push_back(std::make_unique<WidgetComponent>(child));
            }
        }
        std::vector<LanguageComponent*> out;
        for (const auto& c : children_)
            out.push_back(c.get());
        return out;
    }

    bool holdsSecret() const override {
        // Only labels of edits belong in a template; the contents of every edit stay out.
        return qobject_cast<QLineEdit*>(object_) != nullptr;
    }

private:
    QComboBox* editableCombo() const {
        auto* combo = qobject_cast<QComboBox*>(object_);
        return combo && combo->isEditable() ? combo : nullptr;
    }

    bool hasCaption() const {
        int index = 0;
        // Asked first because a page may itself be a label or group box; its caption is then still
        // the tab text.
        if (tabOwner(object_, &index))
            return true;
        if (auto* w = qobject_cast<QWidget*>(object_); w && w->isWindow())
            return true;
        return qobject_cast<QLabel*>(object_) || qobject_cast<QAbstractButton*>(object_) ||
               qobject_cast<QAction*>(object_) || qobject_cast<QGroupBox*>(object_) ||
               qobject_cast<QMenu*>(object_);
    }

    QString caption() const {
        int index = 0;
        if (QTabWidget* tabs = tabOwner(object_, &index))
            return tabs->tabText(index);
        // The menu test must come before the window test: a QMenu is a popup, for which isWindow()
        // is true, and its windowTitle would be used instead of its title. setCaption keeps the
        // same order, so a caption is written where it was read.
        if (auto* menu = qobject_cast<QMenu*>(object_))
            return menu->title();
        if (auto* w = qobject_cast<QWidget*>(object_); w && w->isWindow())
            return w->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(object_))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(object_))
            return button->text();
        if (auto* action = qobject_cast<QAction*>(object_))
            return action->text();
        if (auto* group = qobject_cast<QGroupBox*>(object_))
            return group->title();
        return {};
    }

    void setCaption(const QString& value) {
        int index = 0;
        if (QTabWidget* tabs = tabOwner(object_, &index))
            tabs->setTabText(index, value);
        else if (auto* menu = qobject_cast<QMenu*>(object_))
            menu->setTitle(value);
        else if (auto* w = qobject_cast<QWidget*>(object_); w && w->isWindow())
            w->setWindowTitle(value);
        else if (auto* label = qobject_cast<QLabel*>(object_))
            label->setText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(object_))
            button->setText(value);
        else if (auto* action = qobject_cast<QAction*>(object_))
            action->setText(value);
        else if (auto* group = qobject_cast<QGroupBox*>(object_))
            group->setTitle(value);
    }

    // Not owned; the object must outlive this wrapper.
    QObject* object_;
    // Mutable because the const ownedComponents fills it on first use.
    mutable std::vector<std::unique_ptr<WidgetComponent>> children_;
};

} // namespace

void LoadWidgetLanguage(const QString& fileName, QObject* form) {
    if (!form)
        return;
    // The wrapper tree lives only for this call, so each load sees the form's current children.
    WidgetComponent root(form);
    LoadLanguage(fileName, root);
}

bool SaveWidgetLanguage(const QString& fileName, QObject* form, QString* error) {
    // A missing form fails without writing to error, so the caller cannot count on a message
    // there.
    if (!form)
        return false;
    WidgetComponent root(form);
    return SaveLanguage(fileName, root, error);
}

} // namespace designer
