#pragma once

// A printed PDF read back as text (poppler's pdftotext, with the layout kept): what the report
// tests look for.

#include <QProcess>
#include <QString>

namespace vxtest {

inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + p.errorString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of pdftotext's text: each ends in a form feed.
inline int PdfPages(const QString& text) {
    return static_cast<int>(text.count(u'\f'));
}

} // namespace vxtest
