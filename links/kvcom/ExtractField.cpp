/*
 * Walks the text once, counts the separators outside quotes and copies the stretch that ends when
 * the count has reached n.
 */
#include "links/kvcom/ExtractField.h"

namespace kvcom {

bool ExtractField(char separator, int n, const char* text, std::string* out) {
    if (!out)
        return false;
    out->clear();
    if (!text || text[0] == '\0' || n < 0)
        return false;
    int field = 0;
    bool quoted = false;
    const char* start = text;
    for (const char* p = text;; ++p) {
        const char c = *p;
        // The end of the text closes the last field even when a quote is still open.
        if (c == '\0' || (c == separator && !quoted)) {
            if (field == n) {
                out->assign(start, p);
                return true;
            }
            if (c == '\0')
                return false;
            ++field;
            start = p + 1;
            continue;
        }
        if (separator != '"' && c == '"') {
            // p > start keeps the look back inside this field.
            if (quoted && p > start && p[-1] == '\\')
                continue; // \" inside a quoted stretch
            quoted = !quoted;
        }
    }
}

} // namespace kvcom
