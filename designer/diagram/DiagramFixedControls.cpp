/*
 * Keeps the diagram page's fixed layout in two constant tables, one for labels, pictures and
 * cable-text boxes and one for the title fields. Each function builds its table on the first call,
 * as a static local, and later calls return a reference to the same vector. No code here creates a
 * widget: FixedLabel and FixedPicture take one row each and apply its name, place, visibility and
 * mouse routing. Rows are filled by position, so the values must stay in the order in which the
 * header declares the fields. Two neighbouring fields of the same type, such as the bools, can be
 * swapped without a compile error.
 */
#include "designer/diagram/DiagramFixedControls.h"

namespace designer {

// clang-format off
const std::vector<FixedControlSpec>& FixedControlSpecs() {
    // name, kind, place, text, face, character height, bold, wraps, white background, shown at
    // start, mouse, picture
    static const std::vector<FixedControlSpec> specs = {
        {"GSMModem", FixedKind::Picture, QRect(129, 58, 85, 246), "", "", 0, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label1", FixedKind::Label, QRect(66, 303, 547, 13), "D-   D+  B        C    A                     62                    61                    8                      7               6               5               4    ", "MS Sans Serif", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label3", FixedKind::Label, QRect(228, 322, 608, 16), "Y2                Y1                    M8                M7           M6         M5            M4                    M3               M2                  M1       ", "MS Sans Serif", 13, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label4", FixedKind::Label, QRect(178, 341, 570, 16), "R1                               R2                                R3                               R4                                R5                              R6", "MS Sans Serif", 13, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label5", FixedKind::Label, QRect(866, 330, 98, 13), "AKKUV.     SYÖTTÖ", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label6", FixedKind::Label, QRect(928, 314, 30, 13), "(-)   (+)", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label7", FixedKind::Label, QRect(64, 320, 36, 13), "RS-485", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label8", FixedKind::Label, QRect(136, 320, 36, 13), "RS-232", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label11", FixedKind::Label, QRect(168, 366, 261, 13), "71  72                          73     74                        75     76 ", "MS Sans Serif", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label12", FixedKind::Label, QRect(501, 366, 255, 13), "77   78                         79   80                           81   82", "MS Sans Serif", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label20", FixedKind::Label, QRect(256, 696, 38, 13), "KOHDE", "MS Sans Serif", 11, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label21", FixedKind::Label, QRect(864, 695, 19, 12), "PVM", "Arial", 9, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label22", FixedKind::Label, QRect(960, 695, 30, 12), "SUUN.", "Arial", 9, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label23", FixedKind::Label, QRect(866, 726, 43, 12), "PIIR.NRO", "Arial", 9, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label24", FixedKind::Label, QRect(529, 696, 45, 13), "SISÄLTÖ", "MS Sans Serif", 11, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label25", FixedKind::Label, QRect(72, 368, 51, 16), "VX-310", "MS Sans Serif", 13, true, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Vayla1", FixedKind::Label, QRect(73, 56, 37, 24), "KELVO SÄÄDIN", "Arial", 9, false, true, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Vayla4", FixedKind::Label, QRect(63, 83, 48, 10), "C/D-  A/D+  B", "Arial", 8, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Akku13", FixedKind::Label, QRect(813, 674, 91, 14), "L           N           PE", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"ModemLabel", FixedKind::Label, QRect(150, 68, 47, 12), "GSM-MOD.", "Arial", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"SyottoLabel", FixedKind::Label, QRect(961, 436, 44, 14), "230V AC", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Syotto2Label", FixedKind::Label, QRect(976, 349, 23, 14), "24 V", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label14", FixedKind::Label, QRect(136, 331, 28, 13), "C=RX", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label32", FixedKind::Label, QRect(135, 342, 27, 13), "A=TX", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Syotto3Label", FixedKind::Label, QRect(976, 361, 32, 14), "AC/DC", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"VAYLA", FixedKind::Picture, QRect(62, 54, 62, 245), "", "", 0, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::FieldBus},
        {"Syotto_L_N", FixedKind::Label, QRect(1002, 463, 46, 14), "L     N  PE", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"MuuntajaVek", FixedKind::Picture, QRect(987, 260, 63, 196), "", "", 0, false, false, false, false, MouseRouting::Forwarded, AccessoryPicture::Transformer},
        {"Label_Modem2", FixedKind::Label, QRect(159, 126, 36, 13), "HUOM!", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Modem3", FixedKind::Label, QRect(160, 137, 48, 13), "Pistorasia ", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Modem4", FixedKind::Label, QRect(161, 147, 49, 13), "muuntajan", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Modem5", FixedKind::Label, QRect(162, 158, 35, 13), "viereen", "MS Sans Serif", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Vayla3", FixedKind::Label, QRect(70, 36, 38, 14), "VÄYLÄ", "Arial", 11, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"PaintBox2", FixedKind::CableText, QRect(75, 108, 14, 86), "", "", 0, false, false, false, true, MouseRouting::Ignored, AccessoryPicture::GsmModem},
        {"GSMMod_Pow", FixedKind::Label, QRect(192, 112, 40, 13), "12 V DC", "MS Sans Serif", 11, false, false, false, false, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku1", FixedKind::Label, QRect(845, 472, 26, 28), "RE1 230V", "Arial", 11, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku2", FixedKind::Label, QRect(909, 472, 20, 28), "RE2 24V", "Arial", 11, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku4", FixedKind::Label, QRect(943, 467, 32, 36), "24VAC OUT (31-36)", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku3", FixedKind::Label, QRect(999, 467, 33, 36), "12VDC OUT  (37-48)", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku9", FixedKind::Label, QRect(1018, 518, 21, 28), "BAT 12V", "Arial", 11, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku5", FixedKind::Label, QRect(809, 520, 37, 24), "230VAC IN", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku6", FixedKind::Label, QRect(901, 522, 12, 14), "PE", "Arial", 11, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku14", FixedKind::Label, QRect(812, 545, 36, 12), "L   L   L ", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku10", FixedKind::Label, QRect(877, 505, 47, 13), "AP1 v.1.1", "MS Sans Serif", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku8", FixedKind::Label, QRect(933, 518, 79, 52), "Laitteessa saattaa olla ulkopuolisia ohjausjännitteitä!", "MS Sans Serif", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku11", FixedKind::Label, QRect(910, 659, 137, 12), "METALLIKOTELON MAADOITUS", "Arial", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Akku12", FixedKind::Label, QRect(923, 644, 39, 12), "LIITIN 34", "Arial", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Akku16", FixedKind::Label, QRect(1014, 608, 29, 13), "AKKU", "MS Sans Serif", 11, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku15", FixedKind::Label, QRect(809, 432, 127, 12), "21 22 23 24 25 26 27 28 29 30", "Arial", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Akku17", FixedKind::Label, QRect(800, 600, 13, 13), "S1", "MS Sans Serif", 11, false, false, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku18", FixedKind::Label, QRect(1018, 550, 23, 12), "49 50", "Arial", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Akku7", FixedKind::Label, QRect(852, 545, 33, 12), "N  N  N", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Akku19", FixedKind::Label, QRect(850, 520, 37, 24), "230VAC IN", "Arial", 9, false, true, false, true, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Label2", FixedKind::Label, QRect(665, 303, 301, 13), "3                      2                      1                    92                    ~    ", "MS Sans Serif", 9, false, false, false, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label_Vayla5", FixedKind::Label, QRect(66, 227, 55, 14), "1si  1pu 2si", "Arial", 11, false, false, true, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Label9", FixedKind::Label, QRect(138, 226, 47, 13), "vi   ke   ru", "MS Sans Serif", 11, false, false, true, true, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Modb1", FixedKind::Picture, QRect(254, 32, 62, 265), "", "", 0, false, false, false, false, MouseRouting::Forwarded, AccessoryPicture::ModbusAdapter},
        {"Modb2", FixedKind::Label, QRect(261, 68, 37, 24), "AD-300 SOVITIN", "Arial", 9, false, true, false, false, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Modb5", FixedKind::Label, QRect(253, 54, 54, 12), "MC-MA+ 24V", "Arial", 9, false, false, false, false, MouseRouting::None, AccessoryPicture::GsmModem},
        {"Modb4", FixedKind::CableText, QRect(265, 123, 14, 86), "", "", 0, false, false, false, false, MouseRouting::Ignored, AccessoryPicture::GsmModem},
        {"Modb6", FixedKind::Label, QRect(126, 4, 47, 28), "MODBUS VÄYLÄ", "Arial", 11, false, true, false, false, MouseRouting::Forwarded, AccessoryPicture::GsmModem},
        {"Modb3", FixedKind::Label, QRect(255, 94, 50, 12), "C     A   _|_", "Arial", 9, false, false, false, false, MouseRouting::None, AccessoryPicture::GsmModem},
    };
    // The reference stays valid until the program ends, so a caller may hold on to rows. Labels
    // and cable texts also carry a picture value, but it is only a filler: FixedLabel does not
    // read it, and FixedPicture returns after drawing a cable text before it gets to the picture.
    // Runs of spaces inside a text set the distance between its entries, so a change of face,
    // pixel height or spacing moves the later entries sideways. With wraps false a text longer
    // than its place is cut off, so widen the QRect along with the text.
    return specs;
}

// Places are left, top, width and height in pixels, so paired fields must be moved together:
// Kohde1Edit starts at 711 and is 21 high, which ends it exactly where Kohde2Edit starts, at 732.
// The face and pixel height are set per row, and only CompanyEdit is bold. The last value is the
// character limit, which this table states but does not enforce; raising it has to go together
// with the size of the stored field, or a longer text would no longer fit there.
const std::vector<TitleEditSpec>& TitleEditSpecs() {
    // The stored title fields hold 99 characters, the date 18.
    static const std::vector<TitleEditSpec> specs = {
        {"CompanyEdit", QRect(24, 708, 201, 27), "Arial", 16, true, 99},
        {"AddressEdit", QRect(24, 731, 201, 24), "Arial", 13, false, 99},
        {"Kohde1Edit", QRect(273, 711, 200, 21), "MS Sans Serif", 11, false, 99},
        {"Kohde2Edit", QRect(273, 732, 200, 21), "MS Sans Serif", 11, false, 99},
        {"Sisalto1Edit", QRect(545, 711, 296, 21), "MS Sans Serif", 11, false, 99},
        {"Sisalto2Edit", QRect(545, 732, 296, 21), "MS Sans Serif", 11, false, 99},
        {"PvmEdit", QRect(880, 705, 73, 21), "MS Sans Serif", 9, false, 18},
        {"SuunnittelijaEdit", QRect(970, 705, 73, 21), "MS Sans Serif", 9, false, 99},
        {"PiirNroEdit", QRect(878, 735, 73, 21), "MS Sans Serif", 9, false, 99},
    };
    // As with the other table, this is one shared constant vector and not a copy. Rows are told
    // apart by name, so a renamed row must be renamed as well wherever the name is looked up.
    return specs;
}
// clang-format on

} // namespace designer
