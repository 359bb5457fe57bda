#!/usr/bin/env python3
"""Writes the schema tool's templates and strings files of both languages into this folder.

The writers address the templates by child number, so the order of the elements below is the
layout; change it only together with TXmlCreator. Run: python3 make_templates.py
"""
import os
from xml.sax.saxutils import quoteattr, escape

HERE = os.path.dirname(os.path.abspath(__file__))

LANGS = {
    "fi": dict(
        language="Suomi", general="Yleistiedot", device_type="Laitetyyppi",
        version="Ohjelmaversio", programs="Aikaohjelmat", program_state="Aikaohjelman tila",
        program_mode="Aikaohjelman ohjaustapa", analog="Analogiatulot", bus="Väylämittaukset",
        state="Laitteen tila", state_bits=["Laite käynnissä", "Hälytys päällä", "Huoltotila"],
        program_points="Ohjelmapisteet", digital="Digitaalitulot", relays="Releet",
        outputs="Analogialähdöt", alarms="Hälytykset", alarm="Hälytys", setpoints="Asetusarvot",
        selector="Toiminnon valinta", setting="Asetusarvo", slot_names="Asetusarvojen nimet",
        clock="Kello", clock_fields=["Vuosi", "Kuukausi", "Päivä", "Tunti", "Minuutti"],
        messages="Hälytysviestit", home_away="Kotona/poissa-kytkin",
        bypass="Murtohälytyksen ohituskytkin", on_off="0=Pois;1=Päällä",
        home_away_enum="0=Kotona;1=Poissa", bypass_enum="0=Valvonta;1=Ohitus",
        controller_alarms={44: "Laitteen sisäinen vika", 45: "Sähkökatko"},
        measurements="Mittaukset", commands="Komennot", connection="Yhteys",
        alarm_acknowledge="Hälytysten kuittaus",
    ),
    "en": dict(
        language="English", general="General", device_type="Device type",
        version="Firmware version", programs="Time programs", program_state="Time program state",
        program_mode="Time program control mode", analog="Analog inputs",
        bus="Bus measurements", state="Device state",
        state_bits=["Device running", "Alarm on", "Service mode"],
        program_points="Program points", digital="Digital inputs", relays="Relays",
        outputs="Analog outputs", alarms="Alarms", alarm="Alarm", setpoints="Setpoints",
        selector="Function selector", setting="Setpoint", slot_names="Setpoint names",
        clock="Clock", clock_fields=["Year", "Month", "Day", "Hour", "Minute"],
        messages="Alarm messages", home_away="Home/away switch", bypass="Burglar alarm bypass",
        on_off="0=Off;1=On", home_away_enum="0=Home;1=Away", bypass_enum="0=Armed;1=Bypassed",
        controller_alarms={44: "Internal fault", 45: "Power failure"},
        measurements="Measurements", commands="Commands", connection="Connection",
        alarm_acknowledge="Alarm acknowledgement",
    ),
}

# Registers: (index, type, format, scaling) of each entry, the same in every layout.
def reg(index, kind="HoldingRegister", fmt="Int16", scaling="1"):
    return dict(index=str(index), type=kind, format=fmt, scaling=scaling)

def general_registers(L):
    return [(L["device_type"], reg(1, "InputRegister", "UInt16")),
            (L["version"], reg(2, "InputRegister", "UInt16"))]

def program_registers(n):
    return reg(100 + n, "HoldingRegister", "UInt16")

PROGRAM_SELECTOR = reg(100, "HoldingRegister", "UInt16")

def analog_register(k):
    return reg(200 + k, "InputRegister", "Int16", "10")

def bus_register(k):
    if k <= 8:
        return reg(300 + k, "InputRegister", "Int16", "10")
    if k <= 18:  # two-state measurements share registers of 16 bits by NV index
        return reg(320 + (k - 9) // 2, "InputRegister", "UInt16", "1")
    return reg(309, "InputRegister", "Int16", "10")  # B20

def state_registers(L):
    return [(name, reg(500, "InputRegister", "UInt16"), str(1 << i))
            for i, name in enumerate(L["state_bits"])]

def clock_registers(L):
    return [(name, reg(520 + i, "HoldingRegister", "UInt16")) for i, name in enumerate(L["clock_fields"])]

def program_point_register(k):
    return reg(600 + k, "InputRegister", "Int16", "10")

def digital_register(k):
    return reg(700 + k, "DiscreteInput", "Bit")

def relay_register(k):
    return reg(800 + k, "Coil", "Bit")

def output_register(k):
    return reg(900 + k, "HoldingRegister", "Int16", "10")

def alarm_register(k):
    return reg(1000 + k, "DiscreteInput", "Bit")

SETPOINT_SELECTOR = reg(1100, "HoldingRegister", "UInt16")

def setting_register(s):
    return reg(1100 + s, "HoldingRegister", "Int16", "10")

def digital_names(L):
    return ["M%d" % k for k in range(1, 9)] + [L["home_away"], L["bypass"]]

def digital_enum(L, k):
    return L["on_off"] if k <= 8 else (L["home_away_enum"] if k == 9 else L["bypass_enum"])

def bus_names():
    return ["B%d" % k for k in range(1, 9)] + ["B%d" % k for k in range(9, 19)] + ["B20"]

def alarm_name(L, k):
    return L["controller_alarms"].get(k, "%s %d" % (L["alarm"], k))


class Xml:
    def __init__(self, comment):
        self.lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<!-- %s -->" % comment]
        self.depth = 0

    def open(self, tag, **attrs):
        self.lines.append("  " * self.depth + "<%s%s>" % (tag, self.attrs(attrs)))
        self.depth += 1

    def close(self, tag):
        self.depth -= 1
        self.lines.append("  " * self.depth + "</%s>" % tag)

    def leaf(self, tag, text=None, **attrs):
        if text is None:
            self.lines.append("  " * self.depth + "<%s%s/>" % (tag, self.attrs(attrs)))
        else:
            self.lines.append("  " * self.depth + "<%s%s>%s</%s>" % (tag, self.attrs(attrs), escape(text), tag))

    @staticmethod
    def attrs(attrs):
        return "".join(" %s=%s" % (k.rstrip("_"), quoteattr(v)) for k, v in attrs.items())

    def register(self, tag, name, r, mask=None, extra=None, **attrs):
        self.open(tag, name=name, **attrs)
        self.leaf("Address", index=r["index"], type=r["type"], format=r["format"])
        if mask is None:
            self.leaf("Calculate", scaling=r["scaling"])
        else:
            self.leaf("Calculate", scaling=r["scaling"], mask=mask)
        if extra:
            extra(self)
        self.close(tag)

    def save(self, name):
        with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(self.lines) + "\n")


def register_template(lang, L):
    x = Xml("VX-310 Modbus register template (%s). Layout: the root is name=\"VX-20\" type=\"Modbus\"; "
            "each child of the root is a register group, numbered from 1: 1 general, 2 time programs "
            "(register 1 selects the program), 3 analog inputs M1-M8, 4 bus measurements (1-8 B1-B8, "
            "9-18 the two-state measurements by NV index, 19 B20), 5 device state, 6 program points "
            "O1-O15, 7 digital inputs M1-M8 and the home/away (9) and bypass (10) switches, 8 relays "
            "R1-R6, 9 analog outputs Y1-Y2, 10 alarms by id (1-9 M, 10-28 B1-B19, 29-43 O1-O15, 44 and "
            "45 the controller's own, 46 the bus fault), 11 setpoints (register 1 selects the function, "
            "2-15 are the settings 1-14)." % L["language"])
    x.open("Device", name="VX-20", type="Modbus")
    x.open("Group", name=L["general"])
    for name, r in general_registers(L):
        x.register("Register", name, r)
    x.close("Group")
    x.open("Group", name=L["programs"])
    x.register("Register", L["selector"], PROGRAM_SELECTOR)
    x.register("Register", L["program_state"], reg(110, "InputRegister", "UInt16"))
    x.register("Register", L["program_mode"], reg(111, "HoldingRegister", "UInt16"))
    x.close("Group")
    x.open("Group", name=L["analog"])
    for k in range(1, 9):
        x.register("Register", "M%d" % k, analog_register(k))
    x.close("Group")
    x.open("Group", name=L["bus"])
    for k, name in enumerate(bus_names(), 1):
        x.register("Register", name, bus_register(k))
    x.close("Group")
    x.open("Group", name=L["state"])
    for name, r, mask in state_registers(L):
        x.register("Register", name, r, mask=mask)
    x.close("Group")
    x.open("Group", name=L["program_points"])
    for k in range(1, 16):
        x.register("Register", "O%d" % k, program_point_register(k))
    x.close("Group")
    x.open("Group", name=L["digital"])
    for k, name in enumerate(digital_names(L), 1):
        x.register("Register", name, digital_register(k))
    x.close("Group")
    x.open("Group", name=L["relays"])
    for k in range(1, 7):
        x.register("Register", "R%d" % k, relay_register(k))
    x.close("Group")
    x.open("Group", name=L["outputs"])
    for k in range(1, 3):
        x.register("Register", "Y%d" % k, output_register(k))
    x.close("Group")
    x.open("Group", name=L["alarms"])
    for k in range(1, 47):
        x.register("Register", alarm_name(L, k), alarm_register(k), id=str(k))
    x.close("Group")
    x.open("Group", name=L["setpoints"])
    x.register("Register", L["selector"], SETPOINT_SELECTOR, extra=lambda x: x.leaf("Enum", ""))
    for s in range(1, 15):
        x.register("Register", "%s %d" % (L["setting"], s), setting_register(s),
                   extra=lambda x: (x.open("FunctionReg"), x.leaf("Enum", ""), x.close("FunctionReg")))
    x.close("Group")
    x.close("Device")
    x.save("ModbusRegisters_%s.xml" % lang)


def vxnet_template(lang, L):
    x = Xml("VX-310 VXnet description template (%s). Layout: root children by number: 1 general, 2 "
            "time programs (its first child holds Q1-Q9), 3 analog inputs M1-M8, 4 bus measurements "
            "(1-8 B1-B8, 9-18 the two-state measurements by NV index, 19 B20), 5 device state, 6 "
            "program points O1-O15, 7 digital inputs M1-M8 and the home/away (9) and bypass (10) "
            "switches, 8 relays R1-R6, 9 analog outputs Y1-Y2, 10 alarms with their ids, 11 setpoints "
            "(child 1 the function selector, 2-15 the setting slots), 12 clock, 13 the alarm messages, "
            "one for each entry of child 10 in the same order." % L["language"])
    x.open("Device", name="VX-310", type="VXnet")
    x.open("Category", name=L["general"])
    for name, r in general_registers(L):
        x.register("Point", name, r)
    x.close("Category")
    x.open("Category", name=L["programs"])
    x.open("Functions")
    for n in range(1, 10):
        x.register("Point", "Q%d" % n, program_registers(n))
    x.close("Functions")
    x.register("Point", L["selector"], PROGRAM_SELECTOR)
    x.close("Category")
    x.open("Category", name=L["analog"], hide="false")
    for k in range(1, 9):
        x.register("Point", "M%d" % k, analog_register(k))
    x.close("Category")
    x.open("Category", name=L["bus"], hide="false")
    for k, name in enumerate(bus_names(), 1):
        x.register("Point", name, bus_register(k))
    x.close("Category")
    x.open("Category", name=L["state"])
    for name, r, mask in state_registers(L):
        x.open("Point", name=name)
        x.leaf("Address", index=r["index"], type=r["type"], format=r["format"])
        x.leaf("Calculate", scaling=r["scaling"], Mask=mask)
        x.close("Point")
    x.close("Category")
    x.open("Category", name=L["program_points"], hide="false")
    for k in range(1, 16):
        x.register("Point", "O%d" % k, program_point_register(k))
    x.close("Category")
    x.open("Category", name=L["digital"], hide="false")
    for k, name in enumerate(digital_names(L), 1):
        x.register("Point", name, digital_register(k), extra=lambda x, k=k: x.leaf("Enum", digital_enum(L, k)))
    x.close("Category")
    x.open("Category", name=L["relays"], hide="false")
    for k in range(1, 7):
        x.register("Point", "R%d" % k, relay_register(k), extra=lambda x: x.leaf("Enum", L["on_off"]))
    x.close("Category")
    x.open("Category", name=L["outputs"], hide="false")
    for k in range(1, 3):
        x.register("Point", "Y%d" % k, output_register(k))
    x.close("Category")
    x.open("Category", name=L["alarms"])
    for k in range(1, 47):
        x.register("Alarm", alarm_name(L, k), alarm_register(k), id=str(k))
    x.close("Category")
    x.open("Category", name=L["setpoints"])
    x.register("Point", L["selector"], SETPOINT_SELECTOR, extra=lambda x: x.leaf("Enum", ""))
    for s in range(1, 15):
        x.register("Point", "%s %d" % (L["setting"], s), setting_register(s),
                   extra=lambda x: (x.open("FunctionReg"), x.leaf("Enum", ""), x.close("FunctionReg")))
    x.close("Category")
    x.open("Category", name=L["clock"])
    for name, r in clock_registers(L):
        x.register("Point", name, r)
    x.close("Category")
    x.open("Category", name=L["messages"])
    for k in range(1, 47):
        x.open("Event", name=alarm_name(L, k))
        x.leaf("Message", "$event:device$: %s(#%02d)" % (alarm_name(L, k), k))
        x.close("Event")
    x.close("Category")
    x.close("Device")
    x.save("VXnet_%s.xml" % lang)


def kelnet_point(x, tag, name, r, **attrs):
    x.leaf(tag, name=name, address=r["index"], type=r["type"], format=r["format"],
           scaling=r["scaling"], **attrs)


def kelnet_modbus_template(lang, L):
    x = Xml("VX-310 Kelnet Modbus description template (%s). Layout: root child 1 general (its "
            "child 3 holds the time programs Q1-Q9); root child 2 the point categories by number: 1 "
            "general, 2 device state, 3 analog inputs M1-M8, 4 bus measurements (1-8 B1-B8, 9-18 the "
            "two-state measurements by NV index, 19 B20), 5 clock, 6 digital inputs M1-M8 and the "
            "home/away (9) and bypass (10) switches, 7 relays R1-R6, 8 analog outputs Y1-Y2, 9 program "
            "points O1-O15, 10 alarms by alarmid, 11 setpoint selector (child 1 the selector, 2-15 the "
            "settings 1-14), 12 the names of the settings 1-14." % L["language"])
    x.open("Device", name="VX-310", type="KelnetModbus")
    x.open("General")
    x.leaf("Info", language=L["language"])
    x.leaf("Connection", protocol="ModbusRTU", slave="1")
    x.open("TimePrograms", name=L["programs"])
    for n in range(1, 10):
        kelnet_point(x, "Point", "Q%d" % n, program_registers(n))
    x.close("TimePrograms")
    x.close("General")
    x.open("Points")
    x.open("Category", name=L["general"])
    for name, r in general_registers(L):
        kelnet_point(x, "Point", name, r)
    x.close("Category")
    x.open("Category", name=L["state"])
    for name, r, mask in state_registers(L):
        kelnet_point(x, "Point", name, r, mask=mask)
    x.close("Category")
    x.open("Category", name=L["analog"])
    for k in range(1, 9):
        kelnet_point(x, "Point", "M%d" % k, analog_register(k), unit="")
    x.close("Category")
    x.open("Category", name=L["bus"])
    for k, name in enumerate(bus_names(), 1):
        if 9 <= k <= 18:
            kelnet_point(x, "Point", name, bus_register(k), mask="")
        else:
            kelnet_point(x, "Point", name, bus_register(k), unit="")
    x.close("Category")
    x.open("Category", name=L["clock"])
    for name, r in clock_registers(L):
        kelnet_point(x, "Point", name, r)
    x.close("Category")
    x.open("Category", name=L["digital"])
    for k, name in enumerate(digital_names(L), 1):
        kelnet_point(x, "Point", name, digital_register(k), enum=digital_enum(L, k))
    x.close("Category")
    x.open("Category", name=L["relays"])
    for k in range(1, 7):
        kelnet_point(x, "Point", "R%d" % k, relay_register(k), enum=L["on_off"])
    x.close("Category")
    x.open("Category", name=L["outputs"])
    for k in range(1, 3):
        kelnet_point(x, "Point", "Y%d" % k, output_register(k), unit="%")
    x.close("Category")
    x.open("Category", name=L["program_points"])
    for k in range(1, 16):
        kelnet_point(x, "Point", "O%d" % k, program_point_register(k), unit="")
    x.close("Category")
    x.open("Category", name=L["alarms"])
    for k in range(1, 47):
        kelnet_point(x, "Alarm", alarm_name(L, k), alarm_register(k), alarmid="#%02d" % k)
    x.close("Category")
    x.open("Category", name=L["setpoints"])
    kelnet_point(x, "Point", L["selector"], SETPOINT_SELECTOR, enum="")
    for s in range(1, 15):
        kelnet_point(x, "Point", "%s %d" % (L["setting"], s), setting_register(s))
    x.close("Category")
    x.open("Category", name=L["slot_names"])
    for s in range(1, 15):
        x.leaf("Slot", name="%s %d" % (L["setting"], s), enum="")
    x.close("Category")
    x.close("Points")
    x.close("Device")
    x.save("KelnetModbus_%s.xml" % lang)


def kelnet_sms_template(lang, L):
    x = Xml("VX-310 Kelnet SMS description template (%s). Layout: root child 1 general (its child 3 "
            "holds the time programs Q1-Q9); root child 2 the categories, each with its CategoryType; "
            "the alarms (CategoryType 4) stand in position order: 1-9 M, 10-28 B1-B19, 29-43 O1-O15, "
            "44 and 45 the controller's own, 46 the bus fault." % L["language"])
    x.open("Device", name="VX-310", type="KelnetSms")
    x.open("General")
    x.leaf("Info", language=L["language"])
    x.leaf("Connection", protocol="SMS")
    x.open("TimePrograms", name=L["programs"])
    for n in range(1, 10):
        x.leaf("Point", name="Q%d" % n, command="Q%d" % n)
    x.close("TimePrograms")
    x.close("General")
    x.open("Categories")
    x.open("Category", name=L["measurements"], CategoryType="1")
    for k in range(1, 9):
        x.leaf("Point", name="M%d" % k, command="M%d" % k)
    x.close("Category")
    x.open("Category", name=L["relays"], CategoryType="2")
    for k in range(1, 7):
        x.leaf("Point", name="R%d" % k, command="R%d" % k)
    x.close("Category")
    x.open("Category", name=L["commands"], CategoryType="3")
    x.leaf("Command", name=L["alarm_acknowledge"], command="KUITTAA")
    x.close("Category")
    x.open("Category", name=L["alarms"], CategoryType="4")
    for k in range(1, 47):
        x.leaf("Alarm", name=alarm_name(L, k), number=str(k))
    x.close("Category")
    x.close("Categories")
    x.close("Device")
    x.save("KelnetSms_%s.xml" % lang)


DIGITAL_ENUMS = {
    "fi": {"F47": "0=Kotona;1=Poissa", "F61": "0=Lepo;1=Kuittaus", "F62": "0=Valvonta;1=Ohitus",
           "F63": "0=Normaali;1=Murto"},
    "en": {"F47": "0=Home;1=Away", "F61": "0=Idle;1=Acknowledge", "F62": "0=Armed;1=Bypassed",
           "F63": "0=Normal;1=Burglary"},
}
ALARM_FUNCTIONS = {
    "fi": ["Kosketinhälytys", "Avautuva kosk. häl.", "Murtohälytys", "Alarajahälytys",
           "Ylärajahälytys", "Ala- ja yläraja häl.", "Ristiriitahälytys puoliteho",
           "Ristiriitahälytys täysteho", "Poikkeamahälytys"],
    "en": ["Contact alarm", "Opening contact alarm", "Burglar alarm", "Low-limit alarm",
           "High-limit alarm", "Low and high limit alarm", "Conflict alarm, half power",
           "Conflict alarm, full power", "Deviation alarm"],
}
NOT_USING = {"fi": "ei käytössä", "en": "not in use"}
ON_OFF = {"fi": "0=Pois;1=Päällä", "en": "0=Off;1=On"}


def strings_file(lang):
    lines = ["; VX-310 description files: texts that the configuration does not hold (%s)."
             % LANGS[lang]["language"],
             "[General]", "NotUsing=" + NOT_USING[lang], "", "[DigitalInputEnums]"]
    codes = ["F31", "F32", "F33", "F41", "F42", "F43", "F44", "F45", "F46", "F47", "F60", "F61",
             "F62", "F63", "F64", "F65", "F66", "F70", "F71", "F72", "F73"]
    lines += ["%s=%s" % (c, DIGITAL_ENUMS[lang].get(c, ON_OFF[lang])) for c in codes]
    lines += ["", "[RelayEnums]", "indicator=" + ON_OFF[lang]]
    lines += ["F%02d=%s" % (c, ON_OFF[lang]) for c in range(1, 31)]
    lines += ["", "[AlarmFunctions]"]
    lines += ["F%02d=%s" % (i, t) for i, t in enumerate(ALARM_FUNCTIONS[lang], 1)]
    with open(os.path.join(HERE, "Strings_%s.ini" % lang), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


for lang, L in LANGS.items():
    register_template(lang, L)
    vxnet_template(lang, L)
    kelnet_modbus_template(lang, L)
    kelnet_sms_template(lang, L)
    strings_file(lang)
