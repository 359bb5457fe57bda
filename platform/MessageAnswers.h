#pragma once

// The answers of a message box, with the values the Windows tools used (and compared against).

namespace platform {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

} // namespace platform
