/*
 * Holds the one set of window factories that all callers share.
 */
#include "designer/main/DesignerServices.h"

namespace designer {

DesignerServices& Services() {
    static DesignerServices services;
    return services;
}

} // namespace designer
