#pragma once

// Form language files: one ini section per named component, holding its "Caption", "Text" and
// "Hint" and the lines of its list ("Items->Strings(i)" for combo and list boxes,
// "Lines->Strings(i)" for memos). The engine walks a tree of components given through
// LanguageComponent; the binding to real widgets lives with the windows.

#include <QString>
#include <QStringList>

#include <vector>

namespace designer {

class LanguageComponent {
public:
    virtual ~LanguageComponent() = default;

    // The component's name; components without one have no section.
    virtual QString name() const = 0;
    // The class name of the original form designer: "TComboBox" and "TListBox" carry Items,
    // "TMemo" Lines; everything else only its properties.
    virtual QString className() const = 0;
    // Whether it has the property "Caption", "Text" or "Hint".
    virtual bool hasProperty(const QString& property) const = 0;
    virtual QString property(const QString& property) const = 0;
    virtual void setProperty(const QString& property, const QString& value) = 0;
    // The Items or Lines of a list class.
    virtual QStringList lines() const { return {}; }
    virtual void setLines(const QStringList&) {}
    // The components it owns, in order.
    virtual std::vector<LanguageComponent*> ownedComponents() const = 0;
    // An edit that holds a service code, PIN or device identifier: its text is never written
    // to a template.
    virtual bool holdsSecret() const { return false; }
};

// Names of the edits whose contents stay out of templates whatever the binding says.
const QStringList& SecretComponentNames();

// Applies the file to the root and every component it owns. A missing file changes nothing.
void LoadLanguage(const QString& fileName, LanguageComponent& root);
// Writes the root's texts as a new file (replacing the old one only once the new one is
// complete). False with a message in error when it cannot be written.
bool SaveLanguage(const QString& fileName, const LanguageComponent& root, QString* error = nullptr);

// "VX-310_F<n>" with ".ENG" (language 1), ".SWE" (2) or ".ALP" (template, language -1) in the
// folder; empty for language 0 (Finnish loads nothing).
QString LanguageFileName(const QString& folder, int formNumber, int language);
inline constexpr int TemplateLanguage = -1;

} // namespace designer
