#pragma once

// The language files applied to real widgets: each named object of a form is one component,
// found by its objectName, and the form's object tree is the ownership the walk follows.

#include <QString>

class QObject;

namespace designer {

// Applies the language file to the form and everything it owns; a missing file changes nothing.
void LoadWidgetLanguage(const QString& fileName, QObject* form);
// Writes the form's texts as a template. Edit contents are never written.
bool SaveWidgetLanguage(const QString& fileName, QObject* form, QString* error = nullptr);

} // namespace designer
