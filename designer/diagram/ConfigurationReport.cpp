/*
 * Turns a snapshot of the main window and the point tables into a flat list of report lines, each
 * a text with its size. BuildReport feeds a Writer from top to bottom, so the order of its calls
 * is the order on the page, and it takes the finished list out at the end. The listed entities are
 * gathered once and used twice: for their own section and to decide which switch settings are
 * printed. A leading tab marks a title or heading, two tabs an entry.
 */
#include "designer/diagram/ConfigurationReport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace designer {

namespace {

class Writer {
public:
    void line(const QString& text, int size) {
        lines_.push_back({text, size});
        lastSize_ = size;
    }
    void text(const QString& t) { line(t, ReportTextSize); }
    // An empty line keeps the size of the line before it.
    void empty() { line(QString(), lastSize_); }
    // The blank line goes first, so it takes the size of the section above and not that of the new
    // heading.
    void heading(const QString& title) {
        empty();
        line(u'\t' + title, ReportHeadingSize);
    }
    // Moves the lines out of the writer, so this has to be the last call on it.
    std::vector<ReportLine> take() { return std::move(lines_); }

private:
    std::vector<ReportLine> lines_;
    int lastSize_ = ReportTextSize;
};

// Pads to 17 characters so that the values line up: "OMISTAJA:" has 9 and gets 8 spaces. The
// conversion from UTF-8 comes before the padding because Ä is two bytes but one character.
QString Label(const char* label) {
    return QStringLiteral("\t\t") + QString::fromUtf8(label).leftJustified(17, u' ');
}

// The mask has a fixed length, so it does not tell how long the secret is. An empty result shows
// that none is set.
QString Masked(const QString& secret) {
    return secret.isEmpty() ? QString() : QStringLiteral("****");
}

// Unnamed points are skipped but still counted, so a number is the table index plus one: a lone
// name at index 1 of the relays prints as R2.
template <typename Array> void Points(Writer& w, const Array& points, QChar kind) {
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        if (p.name.isEmpty())
            continue;
        QString line =
            QStringLiteral("\t\t") + kind + QString::number(i + 1) + QStringLiteral(": ");
        // Decided at compile time, so tables whose points have no position member can use this
        // template too.
        if constexpr (requires { p.position; }) {
            if (!p.position.isEmpty())
                line += u'(' + p.position + QStringLiteral(") ");
        }
        w.text(line + p.name);
    }
}

// The entities the report lists: up to the first empty short name, deleted ones left out.
std::vector<const CONFIGSTRING*> ListedEntities(const ReportSnapshot& s) {
    // The pointers refer into the snapshot, which must outlive this list.
    std::vector<const CONFIGSTRING*> listed;
    for (const CONFIGSTRING& e : s.entities) {
        if (e.shortName.isEmpty())
            break;
        if (e.mark != '-')
            listed.push_back(&e);
    }
    return listed;
}

} // namespace

std::vector<ReportLine> BuildReport(const ReportSnapshot& s, const Tables& tables) {
    Writer w;
    w.text(QString());
    w.line(QStringLiteral("\tKELVO VX-310"), ReportTitleSize);
    w.text(QStringLiteral("\tKONFIGURAATIO                 ") + s.date);
    // Written even without a path, as a lone tab, so the lines above the first heading keep their
    // places.
    w.text(u'\t' + (s.filePath.isEmpty() ? QString() : QFileInfo(s.filePath).fileName()));

    w.heading(QStringLiteral("LAITTEEN TIEDOT"));
    w.text(Label("LAITETUNNUS:") + s.deviceId);
    w.text(Label("VÄYLÄOSOITE:") + (s.master ? QStringLiteral("0 (Master)") : s.address));
    w.text(Label("OMISTAJA:") + s.owner);
    w.text(Label("OSOITE:") + s.ownerAddress);
    // Serial number and version vanish when empty, while the other rows of this section keep their
    // label.
    if (!s.serial.isEmpty())
        w.text(Label("SARJANUMERO:") + s.serial);
    if (!s.version.isEmpty())
        w.text(Label("OHJELMAVERSIO:") + s.version);
    w.text(Label("HUOLTOKOODI:") + Masked(s.serviceCode));

    if (!s.vxnet) {
        w.heading(QStringLiteral("HÄLYTYSNUMEROASETUKSET"));
        w.text(Label("SANOMAKESKUS:") + s.smsCentre + u' ' + s.smsCentreNumber);
        w.text(Label("PIN-KOODI:") + Masked(s.pin));
        for (size_t i = 0; i < 4; ++i) {
            const QByteArray label = "NRO" + QByteArray::number(int(i) + 1) + ":";
            w.text(Label(label.constData()) + s.alarmNames[i] + u' ' + s.alarmNumbers[i]);
        }
    }

    const std::vector<const CONFIGSTRING*> entities = ListedEntities(s);
    w.heading(QStringLiteral("TOIMINTAKOKONAISUUDET"));
    for (const CONFIGSTRING* e : entities)
        w.text(QStringLiteral("\t\t") + e->entityLine());

    w.heading(QStringLiteral("MITTAUSKANAVAT"));
    Points(w, tables.measure, u'M');
    w.heading(QStringLiteral("RELELÄHDÖT"));
    Points(w, tables.relay, u'R');
    w.heading(QStringLiteral("JÄNNITELÄHDÖT"));
    Points(w, tables.ysignal, u'Y');
    w.heading(QStringLiteral("TULEVAT VÄYLÄMITTAUKSET"));
    Points(w, tables.b, u'B');
    w.heading(QStringLiteral("OHJELMALLISET PISTEET"));
    Points(w, tables.opoint, u'O');
    w.heading(QStringLiteral("LEDIT"));
    Points(w, tables.led, u'D');

    if (s.master) {
        w.heading(QStringLiteral("VÄYLÄN LAITTEET"));
        // The table index is the bus address. Entries 0 and 255 are outside the loop and stay out
        // of the report even when filled.
        for (int a = 1; a <= 254; ++a) {
            const Tables::BUSDEVICE& d = tables.busdevice[size_t(a)];
            if (d.deviceId.isEmpty())
                continue;
            QString line = QStringLiteral("\t\tOsoite ") + QString::number(a) +
                           QStringLiteral("\tLaitetunnus: ") + d.deviceId;
            if (!d.name.isEmpty())
                line += QStringLiteral("\t Nimi: ") + d.name;
            w.text(line);
        }
        // The tree lists the used transfers only: its k-th item shows the k-th used one.
        w.heading(QStringLiteral("VÄYLÄLLÄ SIIRRETTÄVÄT MITTAUKSET (BINDAUKSET)"));
        // Counts printed transfers, not table rows: with rows 3 and 9 in use, they take items 0
        // and 1.
        int item = 0;
        for (const Tables::BICT& t : tables.bict) {
            if (t.isFree())
                continue;
            if (item >= s.transferItems.size() || item >= Tables::kBictCount)
                break;
            w.text(QStringLiteral("\t\t%1 (%2.%3:%4.%5)")
                       .arg(s.transferItems[item])
                       .arg(t.sourceAddress)
                       .arg(t.sourceNV)
                       .arg(t.targetAddress)
                       .arg(t.targetNV));
            ++item;
        }
    }

    w.heading(QStringLiteral("VÄYLÄLLÄ SIIRRETTÄVIEN KYTKINTIETOJEN ASETUKSET"));
    for (int j = 0; j < Tables::kSwitchPointsPerBlock; ++j) {
        const QString key = QStringLiteral("B") + QString::number(j + 13);
        // The whole token: B130 is another point than B13.
        const QRegularExpression token(QStringLiteral("(?<![A-Za-z])") + key +
                                       QStringLiteral("(?![0-9])"));
        bool used = false;
        for (const CONFIGSTRING* e : entities)
            used = used || e->code.contains(token);
        if (!used)
            continue;
        const Tables::SWITCHBICT& sw = tables.switchbict[size_t(j)];
        // Only a master drops a point with both addresses zero; a slave lists it all the same.
        if (sw.inBict.sourceAddress == 0 && sw.inBict.targetAddress == 0 && s.master)
            continue;
        w.text(QStringLiteral("\t\t") + key + u'F' + QString::number(sw.fCode) + u'(' +
               Tables::InputFunctionText(sw.fCode) + u')');
        // The stored bit number counts from 0, so 2 is printed as 3.
        if (!s.master)
            w.text(QStringLiteral("\t\t\tDigitaalitulon nro = ") +
                   QString::number(sw.bitNumber + 1));
    }
    return w.take();
}

} // namespace designer
