#include "designer/creation/InputToken.h"

#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageHelpers.h"

namespace designer {

QString InputToken(const QString& item, int code, const QString& name, Tables& tables, bool& bus,
                   QString& failure) {
    const QString busCode = BusPointCode(item, code, tables, name);
    if (busCode != NotBus) {
        bus = true;
        return busCode;
    }
    const std::optional<int> n = ExtractPointNumber(item);
    // The list offered only inputs that take the code; a choice kept from another code does not.
    if (!n || *n < 1 || *n > 8 || !Tables::IsInputFunctionAllowed(code, *n)) {
        failure = MissingPointMessage(item);
        return QString();
    }
    tables.measure[static_cast<size_t>(*n - 1)].name = name;
    return QStringLiteral("M%1F%2").arg(*n).arg(code, 2, 10, QLatin1Char('0'));
}

} // namespace designer
