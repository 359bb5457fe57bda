#pragma once

// The controller's text commands as they come over the message channel (and by SMS):
// "<identifier> [<code>] <keyword> [<arguments>]". Another identifier is not answered; a wrong
// code, or a missing one where the keyword changes or reveals the controller's setup, is refused
// with "Virhe! Huoltokoodi"; a slave among the bus devices asks no code (its master guards the
// bus). Texts are Windows-1252, before the channel's letter map.
//
//   YLEISTIEDOT                 type/version, serial number, owner's address and name
//   KELLONAIKA[: dd.mm.yyyy hh:mm]
//   LAITTEET                    the bus devices' identifiers, "/" between them, or "Ei laitteita"
//   TOIMINNOT                   the functions' short names
//   OHJELMOINTI [<short name>]  code: the functions' lines
//   MITTAUKSET                  the named measurements
//   ASETUSARVOT [<short name>]  code: the functions' settings
//   TILATIETO                   the relays and voltage outputs
//   HÄLYTYKSET                  the alarms the controller has sent, or "Ei hälytyksiä"
//   HÄL.NUMEROT                 code: the alarm numbers and the SMS centre
//   AIKAOHJAUKSET               the time programs and their states
//   VIIKKO-OHJELMA Qn           code: the weekly rows in use
//   EP-OHJELMA Qn               code: the special-day rows in use
//   POIK.KALENTERI Qn           the exception calendar; with ": (#1)/(#2) Qn <rows>" (code)
//                               rows 1-5 or 6-10 are written
//   OHJAUSTAPA Qn               the control mode ("AUTO", "AJASTIN ON 90 min", "JATKUVA OFF")
//   SUOJAUS                     code: the device identifier
//   *SYS 485 INFO <id>          code: "*SYS: 485 INFO <id>: Addr=07 Name=<name> VX-221"
//   *SYS IARC QV Qn, *SYS PAR RD 10 and 8, CRES   code (the time-program editor's)
//
// An answer longer than a part goes in several (MessageChannel.h's answerInParts).

#include <cstdint>
#include <string>
#include <vector>

namespace vxsim {

struct DeviceState;

// The answer parts of one command at a bus address; none when the command is not answered.
std::vector<std::string> channelCommandAnswer(DeviceState& device, uint8_t busAddress,
                                              const std::string& command);

// Splits "<head><entries joined by blanks>" into parts of at most `partLength` characters at
// entry boundaries; every part starts with the head and every part but the last ends in
// " ...jatkuu..." with its "jatkuu" after character 100 (padded with blanks), where it cannot be
// taken for the opening marker of a continued part; no part is longer than 160.
std::vector<std::string> answerInParts(const std::string& head,
                                       const std::vector<std::string>& entries, size_t partLength);

} // namespace vxsim
