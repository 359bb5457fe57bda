#pragma once

// What the programs' text dialogues with the controller share: one exchange tried in up to three
// passes, the numbered pages of long lists, and 1-based positions in answers. The controller's
// letters are platform::ToDeviceLetters / FromDeviceLetters.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace common {

// 1-based position of needle in text at or after position from; 0 when not found.
int pos1(const QByteArray& text, const QByteArray& needle, int from = 1);

// Page 0 is "ACO " and the request; page n is "ACO ", n, a blank and the request (or always
// numbered, for lists that ask for page 0 by number).
QString PageCommand(int page, const QString& request, bool numberFirstPage);

// The five-character function names of one page of the "TOIMINNOT" list (its " ...jatkuu..."
// and "(#)" removed): "TOIMINNOT: AAAAA/BBBBB" or with a blank after each '/'; a last name of
// five characters counts. Nothing when the page has no "TOIMINNOT:".
QList<QByteArray> FunctionNames(const QByteArray& page);

// One command and its answer in at most three passes. A pass whose write succeeds but whose read
// gives nothing counts twice. afterFailedRead and afterFailedWrite run before the next pass (the
// unlock and a pause); a write that fails on the last pass ends the exchange through giveUp
// instead.
struct ExchangeSteps {
    std::function<bool()> write;
    std::function<bool()> read;
    std::function<void()> afterFailedRead;
    std::function<void()> afterFailedWrite;
    std::function<void()> giveUp;
};
bool ExchangeInPasses(const ExchangeSteps& steps);

// Every occurrence of `secret` that stands as a token of its own (no letter or digit on either
// side) replaced by "****": a serial number holding the code is another value and stays. An empty
// secret masks nothing.
QByteArray MaskWholeTokens(const QByteArray& text, const QByteArray& secret);
QString MaskWholeTokens(const QString& text, const QString& secret);

} // namespace common
