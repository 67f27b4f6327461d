/*
 * Handles the collector editor's text fields. FilterEditKey decides for each keystroke whether it
 * may enter a field, ApplyEditText parses the finished text and stores it clamped, and
 * EditFieldText turns a stored value back into text. Count fields (Kolvo, Spot) hold at most three
 * digits stored as a byte. Decimal fields use a comma, take at most two fraction digits and allow
 * a minus only for positions. The copy helpers move a collector's fields between slots, and slot 0
 * serves as the copy buffer.
 */
#include "visualiser/layout_editor.h"

#include "common/text_codec.h"
#include "visualiser/layout_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace spirelo {

namespace {

// UTF-8 to code points; a stray byte counts as one character, so carets stay in range.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t b = uint8_t(s[i]);
        // The lead byte's top bits give the length; a continuation or invalid lead byte counts as
        // one character.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the string falls back to a single byte.
        if (i + n > s.size()) n = 1;
        // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t cp = n == 1 ? b : char32_t(b & (0x7F >> n));
        // Appends the low six bits of each following byte, e.g. C3 A9 gives (0x03 << 6) | 0x29 =
        // 0xE9.
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// "-"? digits? ("," digits?)? as a number; "", "-", "," and "-," read 0.
std::optional<double> ParseDecimal(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    double whole = 0, frac = 0, scale = 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole = whole * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == ',') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            scale /= 10;
            // Each fraction digit is worth a tenth of the one before it, e.g. "3,25" gives 3 + 0.2
            // + 0.05.
            frac += (text[i++] - '0') * scale;
        }
    }
    // Any other character, such as a dot, a second comma or a space, makes the text unreadable.
    if (i != text.size()) return std::nullopt;
    double v = whole + frac;
    return negative ? -v : v;
}

// Digits only, as a count byte: modulo 256, 255 meaning 254 (255 is no count).
std::optional<uint8_t> ParseCount(const std::string& text) {
    unsigned v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        // Reduced after each digit, e.g. "300" gives 30 and then 300 % 256 = 44.
        v = (v * 10 + unsigned(ch - '0')) % 256;
    }
    return uint8_t(v == 255 ? 254 : v);
}

float* DecimalField(CollectorTable& t, EditField f) {
    switch (f) {
    case EditField::PosX: return t.X;
    case EditField::PosY: return t.Y;
    case EditField::PosZ: return t.Z;
    case EditField::Sweep: return t.Size;
    case EditField::High: return t.High;
    case EditField::Naklon: return t.Naklon;
    // Null for the count fields, which every caller handles before it gets here.
    default: return nullptr;
    }
}

}  // namespace

bool IsDigitField(EditField f) { return f == EditField::Kolvo || f == EditField::Spot; }
bool IsSignedField(EditField f) { return f == EditField::PosX || f == EditField::PosY || f == EditField::PosZ; }

KeyVerdict FilterEditKey(const std::string& utf8, int selStart, int selLength, char32_t key, EditField field) {
    std::u32string text = Decode(utf8);
    int size = int(text.size());
    selStart = std::clamp(selStart, 0, size);
    selLength = std::clamp(selLength, 0, size - selStart);
    // The selection is removed first, so every check sees the text as it would be once the key
    // replaces the selection.
    text.erase(size_t(selStart), size_t(selLength));
    const int caret = selStart;
    if (key == U'\b') return KeyVerdict::Accept;
    // Accepts a digit only while at most two characters remain, e.g. "12" with "1" selected leaves
    // "2" and takes the digit.
    if (IsDigitField(field)) return IsDigit(key) && text.size() < 3 ? KeyVerdict::Accept : KeyVerdict::Drop;

    const size_t comma = text.find(U',');
    // Nothing may go in front of a leading minus.
    const bool beforeMinus = caret == 0 && !text.empty() && text[0] == U'-';
    if (IsDigit(key)) {
        if (beforeMinus) return KeyVerdict::Drop;
        // With two digits already after the comma, a digit right of it is dropped; in "3,25" the
        // caret may still add digits before the comma.
        if (comma != std::u32string::npos && text.size() - comma - 1 >= 2 && size_t(caret) > comma)
            return KeyVerdict::Drop;
        return KeyVerdict::Accept;
    }
    if (key == U',' || key == U'.') {
        // One comma only, never first and never in empty text; a dot is turned into a comma.
        if (comma != std::u32string::npos || caret == 0 || text.empty()) return KeyVerdict::Drop;
        return KeyVerdict::AcceptAsComma;
    }
    if (key == U'-') {
        // A minus goes only into position fields, only at the start and only once.
        if (!IsSignedField(field) || caret != 0 || text.find(U'-') != std::u32string::npos) return KeyVerdict::Drop;
        return KeyVerdict::Accept;
    }
    return KeyVerdict::Drop;
}

bool ApplyEditText(CollectorTable& t, int c, EditField field, const std::string& text) {
    // Slot 0 is in range too, so the copy buffer can be edited.
    if (c < 0 || c >= kCollectorSlots) return false;
    if (IsDigitField(field)) {
        std::optional<uint8_t> n = ParseCount(text);
        if (!n) return false;
        (field == EditField::Kolvo ? t.Kolvo : t.SpotGroups)[c] = *n;
        return true;
    }
    std::optional<double> v = ParseDecimal(text);
    if (!v) return false;
    double lo = IsSignedField(field) ? -50 : 0;
    // Clamped to -50..50 for positions and 0..50 otherwise, e.g. "-3" for High stores 0.
    DecimalField(t, field)[c] = float(std::clamp(*v, lo, 50.0));
    return true;
}

// Rounds to two decimals, e.g. 1.006 → 100.6 → 101 → 1.01.
double Round2(double v) { return std::round(v * 100) / 100; }

int ClampPosition(double v, int lo, int hi) {
    // Every comparison with NaN is false, so NaN lands here and gives lo.
    if (!(v >= lo)) return lo;   // NaN too
    if (v > hi) return hi;
    // The conversion truncates toward zero, e.g. 3.9 gives 3.
    return int(v);
}

std::string EditFieldText(const CollectorTable& t, int c, EditField field) {
    if (field == EditField::Kolvo) return std::to_string(t.Kolvo[c]);
    if (field == EditField::Spot) return std::to_string(t.SpotGroups[c]);
    return FormatNumber(Round2(DecimalField(const_cast<CollectorTable&>(t), field)[c]));
}

std::string NameFieldText(const CollectorTable& t, int c) {
    std::string name = CollectorName(t, c);
    // Control bytes become spaces before the name goes to NameForEdit.
    for (char& ch : name)
        if (uint8_t(ch) < 0x20) ch = ' ';
    return NameForEdit(name);
}

std::string NumberLabel(int c) { return "Номер коллектора " + std::to_string(c); }
std::string RotatAllLabel(int p) { return "Пов Кольца " + std::to_string(p); }
std::string RotatJetLabel(int p) { return "ПовСтруй " + std::to_string(p); }
std::string LengJetLabel(int p) { return "Длина струи " + std::to_string(p) + "%"; }
std::string ProporciaLabel(int p) { return "Пропорция " + std::to_string(p) + "%"; }
std::string SpotDmxLabel(int p, int spotGroups) {
    if (p == 0) return "Без подсветки";
    // The range ends at the last of three channels per spot group, as LastDmxAddress computes it.
    return "L DMX " + std::to_string(p) + ">>" + std::to_string(LastDmxAddress(p, 3L * spotGroups));
}
std::string PumpDmxLabel(int p) { return p == 0 ? "Коллектор без частотников" : "Pump DMX " + std::to_string(p); }
std::string ValveDmxLabel(int p, int kolvo) {
    if (p == 0) return "Клапанов нет";
    return "КлапDMX " + std::to_string(p) + ">>" + std::to_string(LastDmxAddress(p, kolvo));
}
std::string SkewDmxLabel(int p) { return p == 0 ? "Наклон постоянный" : "Наклон DMX " + std::to_string(p); }
std::string MinLabel(int p) { return "Min=" + std::to_string(p); }
std::string MaxLabel(int p) { return "Max=" + std::to_string(p); }
std::string DelayLabel(int p, int dmxInIntervalMs) {
    // The delay in ms is p times the DMX interval, computed in long.
    return "Время выхода струи " + std::to_string(long(p) * dmxInIntervalMs) + "ms";
}

void CopyCollectorFields(CollectorTable& t, int from, int to) {
    // Out-of-range slots or a copy onto the same slot do nothing; Enabled is not among the copied
    // fields.
    if (from < 0 || from >= kCollectorSlots || to < 0 || to >= kCollectorSlots || from == to) return;
    auto copy = [&](auto& a) { a[to] = a[from]; };
    copy(t.X), copy(t.Y), copy(t.Z), copy(t.RotatAll), copy(t.RotatJet);
    copy(t.Size), copy(t.High), copy(t.Naklon), copy(t.ReservedSingle1);
    for (auto& a : t.ReservedSingles) copy(a);
    copy(t.LengJet), copy(t.Kolvo), copy(t.Nozzle), copy(t.Kind), copy(t.ReservedByte1);
    copy(t.SpotGroups), copy(t.ReservedByte2), copy(t.ReservedByte3), copy(t.Proporcia);
    copy(t.ReservedByte4);
    for (auto& a : t.ReservedBytes) copy(a);
    copy(t.PumpDmx), copy(t.ValveDmx), copy(t.SpotDmx), copy(t.SkewDmx);
    for (auto& a : t.ReservedWords) copy(a);
    // The name is copied as a raw record of kNameRecord bytes.
    std::memcpy(t.Name[to], t.Name[from], kNameRecord);
}

bool CopyFromLast(CollectorTable& t, int c) {
    // Starts at 2 because the previous collector must be a real one, not the buffer in slot 0.
    if (c < 2 || c > kCollectors) return false;
    CopyCollectorFields(t, c - 1, c);
    // The addresses continue after the previous collector's, e.g. SpotDmx 1 with 8 spot groups
    // gives 25.
    t.PumpDmx[c] = uint16_t(t.PumpDmx[c - 1] + 1);
    // Only a collector whose copied valve address is non-zero gets a new one, e.g. 33 plus Kolvo 8
    // gives 41.
    if (t.ValveDmx[c] != 0) t.ValveDmx[c] = uint16_t(t.ValveDmx[c - 1] + t.Kolvo[c]);
    t.SpotDmx[c] = uint16_t(t.SpotDmx[c - 1] + 3 * t.SpotGroups[c]);
    t.SkewDmx[c] = t.SkewDmx[c - 1];
    return true;
}

void CopyToBuffer(CollectorTable& t, int c) { CopyCollectorFields(t, c, 0); }
void PasteFromBuffer(CollectorTable& t, int c) { CopyCollectorFields(t, 0, c); }

// Marks every slot as off and leaves the other fields as they were.
void NewLayout(CollectorTable& t) { std::fill(std::begin(t.Kind), std::end(t.Kind), uint8_t(kKindOff)); }
void AllOn(CollectorTable& t) { std::fill(std::begin(t.Enabled), std::end(t.Enabled), uint8_t(1)); }
void Solo(CollectorTable& t, int c) {
    std::fill(std::begin(t.Enabled), std::end(t.Enabled), uint8_t(0));
    // If c is out of range, every collector stays disabled.
    if (c >= 0 && c < kCollectorSlots) t.Enabled[c] = 1;
}

}  // namespace spirelo
