#pragma once

// The controller's answers to the setpoint conversations: a function's settings ("ASET", read
// by parts and written with "ASET:"), the adjustable measurement values ("MITT" by parts,
// written with "MITTA: <channel>:") and the relays ("MITT R", written with "MITTA: R<k> :").
// Texts are Windows-1252; every part ends in " / " (the reader drops the last character).
//
//   ACO [part ][code ]ASET <function>        ASET <function>: N=VU N=VU ... /
//   ACO code ASET: <function>: N=V N=V       ASET <function>: Muutettu
//   ACO part code MITT                       MITT: M1: N=VU N=VU/ M2: N=VU/ /
//   ACO code MITTA: <channel>: N=V N=V       MITTA: <channel>: N=VU ...
//   ACO [part ]code MITT R                   MITT R: R1 : PÄÄSTÖHID=d INVERTOINTI=i/ ... /
//   ACO code MITTA: R<k> : PÄÄSTÖHID=d INVERTOINTI=i
//
// Past the last part "#NA"; a wrong code "Virhe! Huoltokoodi: väärä"; a value that does not
// fit "Virhe!" and nothing changes.

#include "sim/vx310sim/ControllerState.h"

#include <string>

namespace vxsim {

// The settings without a code are readable too (codeGiven false); a wrong code is refused.
std::string settingsPart(ControllerState& state, const std::string& function, int part,
                         bool codeGiven, bool codeRight);
std::string writeSettings(ControllerState& state, const std::string& arguments);

std::string measurementPart(ControllerState& state, int part);
std::string relayPart(ControllerState& state, int part);

// Whether "MITTA:" arguments write a relay or a channel's adjustable values, not a
// measurement's name ("M<n>: name =0", a blank before the last '=').
bool isAdjustableWrite(const std::string& arguments);
std::string writeAdjustable(ControllerState& state, const std::string& arguments);

std::string codeRefusedAnswer(const std::string& head);

} // namespace vxsim
