/*
 * Tests for the layout editor's table logic: how typed or pasted text is stored into a
 * CollectorTable, which keystrokes a field accepts, the texts and labels the editor shows, copying
 * and pasting collectors, whole-table actions, the nozzle calculation, the text report and the
 * list of diagram primitives. Most tests build their own reset table through NewTable. The Copies
 * and Diagram fixtures prepare one table per test. In the nozzle tests a NozzleCarry passed from
 * call to call links one collector's result to the next.
 */
#include "visualiser/layout_diagram.h"
#include "visualiser/layout_editor.h"
#include "visualiser/layout_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace spirelo;

namespace {

// Entries a test does not set come from ResetCollectorTable; later checks rely on them being zero,
// such as X[2] at the end of each edit case.
std::unique_ptr<CollectorTable> NewTable() {
    auto t = std::make_unique<CollectorTable>();
    ResetCollectorTable(*t);
    return t;
}

// The cases show the storing rules. X, Y, Z and Sweep are clamped to ±50 ("60" gives 50, "-75"
// gives -50). A comma is the decimal point. Empty text, a lone "-" or "-," store 0. A count is
// taken modulo 256 and then capped at 254: "300" gives 44, "256" gives 0, "511" gives 255 and then
// 254.
TEST(LayoutEditor, TypedTextIsStoredByTheFieldsRule) {
    struct Case {
        EditField field;
        const char* text;
        double stored;
    } cases[] = {
        {EditField::PosX, "-", 0},      {EditField::PosX, "60", 50},    {EditField::PosX, "-75", -50},
        {EditField::PosX, "", 0},       {EditField::PosX, "2,5", 2.5},  {EditField::PosZ, "-,", 0},
        {EditField::PosY, "5,", 5},     {EditField::Sweep, "75", 50},   {EditField::High, "12,25", 12.25},
        {EditField::Naklon, "-", 0},    {EditField::Kolvo, "255", 254}, {EditField::Kolvo, "300", 44},
        {EditField::Kolvo, "256", 0},   {EditField::Kolvo, "511", 254}, {EditField::Kolvo, "", 0},
        {EditField::Spot, "7", 7},
    };
    for (const Case& k : cases) {
        auto t = NewTable();
        // Every field starts at 9, so a stored 0 proves the field was written rather than left
        // alone.
        t->X[3] = t->Y[3] = t->Z[3] = t->Size[3] = t->High[3] = t->Naklon[3] = 9;
        t->Kolvo[3] = t->SpotGroups[3] = 9;
        ASSERT_TRUE(ApplyEditText(*t, 3, k.field, k.text)) << k.text;
        double got = 0;
        switch (k.field) {
        case EditField::PosX: got = t->X[3]; break;
        case EditField::PosY: got = t->Y[3]; break;
        case EditField::PosZ: got = t->Z[3]; break;
        case EditField::Sweep: got = t->Size[3]; break;
        case EditField::High: got = t->High[3]; break;
        case EditField::Naklon: got = t->Naklon[3]; break;
        case EditField::Kolvo: got = t->Kolvo[3]; break;
        case EditField::Spot: got = t->SpotGroups[3]; break;
        }
        EXPECT_FLOAT_EQ(got, k.stored) << "\"" << k.text << "\"";
        // Collector 2 is never set, so a nonzero X[2] would mean the edit reached a neighbour.
        EXPECT_EQ(t->X[2], 0) << "only collector 3 changes";
    }
}

// Rejected text makes ApplyEditText return false and leaves the stored value as it was.
TEST(LayoutEditor, TextThatIsNotANumberLeavesTheField) {
    auto t = NewTable();
    t->X[1] = 4;
    t->Kolvo[1] = 6;
    // A dot, a sign after a digit, a doubled sign, a second comma and an exponent are all refused,
    // both for a position and for a count.
    for (const char* pasted : {"abc", "2.5", "1-", "--1", "1,2,3", "5e3"}) {
        EXPECT_FALSE(ApplyEditText(*t, 1, EditField::PosX, pasted)) << pasted;
        EXPECT_FALSE(ApplyEditText(*t, 1, EditField::Kolvo, pasted)) << pasted;
    }
    // A count has no sign, so "-1" is refused for Kolvo even though a lone "-" is stored as 0 for
    // PosX.
    EXPECT_FALSE(ApplyEditText(*t, 1, EditField::Kolvo, "-1"));
    EXPECT_EQ(t->X[1], 4);
    EXPECT_EQ(t->Kolvo[1], 6);
    // A long pasted count still wraps by the rule instead of overflowing.
    EXPECT_TRUE(ApplyEditText(*t, 1, EditField::Kolvo, "99999999999999999999"));
}

// FilterEditKey judges the text as it would be after the key replaces the selection. For "2,55"
// with selection 3+1, typing '1' gives "2,51", which has two decimals and is accepted. At caret 4
// with no selection it would give "2,551", which is dropped. Sweep turns '.' into a comma. Only
// PosX, PosY and PosZ take a leading "-". Kolvo takes at most three digits. Backspace is always
// accepted in these cases.
TEST(LayoutEditor, KeyFilter) {
    using V = KeyVerdict;
    struct Case {
        EditField field;
        const char* text;
        int selStart, selLength;
        char32_t key;
        V verdict;
    } cases[] = {
        {EditField::PosX, "2,5", 3, 0, U'1', V::Accept},
        {EditField::PosX, "2,55", 4, 0, U'1', V::Drop},         // a third decimal
        {EditField::PosX, "2,55", 3, 0, U'1', V::Drop},
        {EditField::PosX, "2,55", 0, 0, U'1', V::Accept},       // in front of the comma
        {EditField::PosX, "2,55", 3, 1, U'1', V::Accept},       // typing over the last decimal
        {EditField::Sweep, "2", 1, 0, U'.', V::AcceptAsComma},
        {EditField::Sweep, "2", 1, 0, U',', V::AcceptAsComma},
        {EditField::Sweep, "2", 0, 0, U',', V::Drop},           // at caret 0
        {EditField::Sweep, "2,5", 3, 0, U',', V::Drop},         // a second comma
        {EditField::Sweep, "2,5", 1, 2, U',', V::AcceptAsComma},   // over the old one
        {EditField::Sweep, "", 0, 0, U',', V::Drop},            // empty text
        {EditField::PosX, "", 0, 0, U'-', V::Accept},
        {EditField::PosZ, "5", 0, 0, U'-', V::Accept},
        {EditField::PosX, "5", 1, 0, U'-', V::Drop},            // not at the start
        {EditField::Sweep, "", 0, 0, U'-', V::Drop},
        {EditField::Naklon, "", 0, 0, U'-', V::Drop},
        {EditField::PosY, "-5", 0, 0, U'-', V::Drop},           // a second "-"
        {EditField::PosY, "-5", 0, 0, U'3', V::Drop},           // a digit before a "-"
        {EditField::PosY, "-5", 0, 1, U'3', V::Accept},         // ... unless it replaces it
        {EditField::PosY, "-", 1, 0, U',', V::AcceptAsComma},
        {EditField::PosX, "2", 1, 0, U'a', V::Drop},
        {EditField::PosX, "2", 1, 0, U' ', V::Drop},
        {EditField::PosX, "2,55", 4, 0, U'\b', V::Accept},
        {EditField::Kolvo, "25", 2, 0, U'5', V::Accept},
        {EditField::Kolvo, "254", 3, 0, U'1', V::Drop},         // a fourth digit
        {EditField::Kolvo, "254", 0, 3, U'1', V::Accept},       // over a selection
        {EditField::Kolvo, "254", 3, 0, U'\b', V::Accept},
        {EditField::Spot, "1", 1, 0, U',', V::Drop},
        {EditField::Spot, "", 0, 0, U'-', V::Drop},
        {EditField::Kolvo, "", 0, 0, U'ж', V::Drop},
    };
    // The key is printed as a number so that a non-ASCII character such as 'ж' stays readable in a
    // failure message.
    for (const Case& k : cases)
        EXPECT_EQ(FilterEditKey(k.text, k.selStart, k.selLength, k.key, k.field), k.verdict)
            << "\"" << k.text << "\" caret " << k.selStart << "+" << k.selLength << " key " << uint32_t(k.key);
}

TEST(LayoutEditor, RefreshTextsAndLabels) {
    auto t = NewTable();
    FillPresetLayout(*t);
    EXPECT_EQ(EditFieldText(*t, 1, EditField::PosX), "-0,86");
    EXPECT_EQ(EditFieldText(*t, 1, EditField::High), "2");
    EXPECT_EQ(EditFieldText(*t, 1, EditField::Naklon), "3,3");
    EXPECT_EQ(EditFieldText(*t, 1, EditField::Kolvo), "5");
    t->X[2] = -0.001f;
    // A tiny negative value is shown as "0", not "-0".
    EXPECT_EQ(EditFieldText(*t, 2, EditField::PosX), "0");
    SetCollectorName(*t, 4, "a\tb");
    // A tab in the stored name is shown as a space, and the trailing padding is dropped.
    EXPECT_EQ(NameFieldText(*t, 4), "a b") << "shown without its padding";
    EXPECT_EQ(NameFieldText(*t, 1), "") << "the preset's names are empty";

    // NaN falls to the low bound, a huge value to the high bound, and 89.9 is cut down to 89
    // rather than rounded.
    EXPECT_EQ(ClampPosition(std::nan(""), 0, 359), 0);
    EXPECT_EQ(ClampPosition(1e30, 0, 359), 359);
    EXPECT_EQ(ClampPosition(89.9, 0, 359), 89);

    EXPECT_EQ(NumberLabel(7), "Номер коллектора 7");
    EXPECT_EQ(RotatAllLabel(45), "Пов Кольца 45");
    EXPECT_EQ(RotatJetLabel(3), "ПовСтруй 3");
    EXPECT_EQ(LengJetLabel(100), "Длина струи 100%");
    EXPECT_EQ(ProporciaLabel(90), "Пропорция 90%");
    // A start address of 0 selects the no-lights text. Otherwise the end is start + 3 × groups -
    // 1, so 10 + 6 - 1 = 15, and with no groups it stays at the start.
    EXPECT_EQ(SpotDmxLabel(0, 2), "Без подсветки");
    EXPECT_EQ(SpotDmxLabel(10, 2), "L DMX 10>>15");
    EXPECT_EQ(SpotDmxLabel(10, 0), "L DMX 10>>10") << "no lights: the range does not run backwards";
    EXPECT_EQ(PumpDmxLabel(0), "Коллектор без частотников");
    EXPECT_EQ(PumpDmxLabel(117), "Pump DMX 117");
    EXPECT_EQ(ValveDmxLabel(0, 5), "Клапанов нет");
    // Valves take one channel each: 20 + 5 - 1 = 24.
    EXPECT_EQ(ValveDmxLabel(20, 5), "КлапDMX 20>>24");
    EXPECT_EQ(ValveDmxLabel(20, 0), "КлапDMX 20>>20");
    EXPECT_EQ(SkewDmxLabel(0), "Наклон постоянный");
    EXPECT_EQ(SkewDmxLabel(40), "Наклон DMX 40");
    EXPECT_EQ(MinLabel(0), "Min=0");
    EXPECT_EQ(MaxLabel(255), "Max=255");
    // The delay shown is the product of the two arguments: 10 × 25 = 250.
    EXPECT_EQ(DelayLabel(10, 25), "Время выхода струи 250ms");
}

// Collector 2 is the source, with addresses, a ring kind, reserved values and a name. Collector 3
// holds its own Min, Max and Text1. Indexes 0 to 3 of the tour arrays are filled so that copying
// into collectors 1 and 3, or into slot 0, can be checked not to disturb them.
class Copies : public ::testing::Test {
protected:
    void SetUp() override {
        t = NewTable();
        t->PumpDmx[2] = 10;
        t->ValveDmx[2] = 20;
        t->SpotDmx[2] = 30;
        t->SkewDmx[2] = 40;
        t->Kolvo[2] = 5;
        t->SpotGroups[2] = 2;
        t->X[2] = 1.5f;
        t->Kind[2] = kKindRing;
        t->ReservedSingles[6][2] = 7;
        t->ReservedWords[4][2] = 8;
        SetCollectorName(*t, 2, "second");
        t->Min[3] = 11;
        t->Max[3] = 200;
        // Text1 of collector 3 is filled across its whole record, so a check at any offset shows
        // whether a copy overwrote it.
        std::memset(t->Text1[3], 'x', kTextRecord);
        // The tour lives in the same arrays.
        for (int s = 0; s <= 3; ++s) {
            t->TourViewerX[s] = float(100 + s);
            t->TourViewerY[s] = float(200 + s);
            t->TourZoom[s] = uint8_t(30 + s);
            t->TourRotX[s] = t->TourRotY[s] = t->TourRotZ[s] = uint16_t(300 + s);
            t->ReservedWords1[s] = uint16_t(400 + s);
        }
        t->TourLast() = 12;
    }
    void expectTourKept() {
        for (int s = 0; s <= 3; ++s) {
            EXPECT_EQ(t->TourViewerX[s], float(100 + s)) << s;
            EXPECT_EQ(t->TourViewerY[s], float(200 + s)) << s;
            EXPECT_EQ(t->TourZoom[s], 30 + s) << s;
            EXPECT_EQ(t->TourRotX[s], 300 + s) << s;
            EXPECT_EQ(t->TourRotZ[s], 300 + s) << s;
            // ReservedWords1[1] is the element the test's own note calls TourLast; it is set to 12
            // after the loop and is checked on its own below.
            if (s != 1) {
                EXPECT_EQ(t->ReservedWords1[s], 400 + s) << s;
            }
        }
        EXPECT_EQ(t->TourLast(), 12);
    }
    std::unique_ptr<CollectorTable> t;
};

// CopyFromLast fills collector c from c - 1 and moves the addresses on past the source. The pump
// address gains 1 (10 to 11). The valve address gains Kolvo (20 + 5 = 25). The light address gains
// 3 × SpotGroups (30 + 6 = 36). The skew address stays at 40.
TEST_F(Copies, CopyFromLastFollowsTheAddressesOn) {
    ASSERT_TRUE(CopyFromLast(*t, 3));
    EXPECT_EQ(t->PumpDmx[3], 11);
    EXPECT_EQ(t->ValveDmx[3], 25);
    EXPECT_EQ(t->SpotDmx[3], 36);
    EXPECT_EQ(t->SkewDmx[3], 40);
    EXPECT_EQ(t->X[3], 1.5f);
    EXPECT_EQ(t->Kind[3], kKindRing);
    EXPECT_EQ(t->ReservedSingles[6][3], 7);
    EXPECT_EQ(t->ReservedWords[4][3], 8);
    // The name comes back padded with spaces to 16 characters.
    EXPECT_EQ(CollectorName(*t, 3), "second          ");
    EXPECT_EQ(t->Min[3], 11);
    EXPECT_EQ(t->Max[3], 200);
    EXPECT_EQ(t->Text1[3][10], 'x');
    EXPECT_EQ(t->Text2[3][10], ' ');
    expectTourKept();

    // A source valve address of 0 is copied as 0, not advanced.
    t->ValveDmx[2] = 0;
    ASSERT_TRUE(CopyFromLast(*t, 3));
    EXPECT_EQ(t->ValveDmx[3], 0) << "a collector without valves stays so";

    // The whole table is copied first so that memcmp can prove collector 1 leaves every byte
    // unchanged.
    auto before = std::make_unique<CollectorTable>(*t);
    EXPECT_FALSE(CopyFromLast(*t, 1));
    EXPECT_EQ(std::memcmp(before.get(), t.get(), sizeof(CollectorTable)), 0) << "c = 1 does nothing";
}

TEST_F(Copies, CopyAndPasteKeepAddressesAndTheTour) {
    // Slot 0 of the collector arrays serves as the copy buffer, so PumpDmx[0] and X[0] now hold
    // collector 2's values.
    CopyToBuffer(*t, 2);
    EXPECT_EQ(t->PumpDmx[0], 10);
    EXPECT_EQ(t->X[0], 1.5f);
    // Unlike CopyFromLast, a paste keeps the buffer's addresses as they are: pump 10, valve 20.
    PasteFromBuffer(*t, 1);   // element 1 of the reserved word array is TourLast
    EXPECT_EQ(t->PumpDmx[1], 10);
    EXPECT_EQ(t->ValveDmx[1], 20);
    EXPECT_EQ(CollectorName(*t, 1), "second          ");
    PasteFromBuffer(*t, 3);
    EXPECT_EQ(t->Min[3], 11);
    EXPECT_EQ(t->Text1[3][0], 'x');
    expectTourKept();
}

// NewLayout clears only Kind, for every slot from 0 to 100. Solo and AllOn set Enabled over the
// same range.
TEST(LayoutEditor, NewAllOnAndSolo) {
    auto t = NewTable();
    FillPresetLayout(*t);
    t->Kind[0] = t->Kind[100] = 3;
    NewLayout(*t);
    for (int s = 0; s <= 100; ++s) EXPECT_EQ(t->Kind[s], 0);
    EXPECT_EQ(t->Kolvo[1], 5) << "everything else stays";
    Solo(*t, 7);
    for (int s = 0; s <= 100; ++s) EXPECT_EQ(t->Enabled[s], s == 7 ? 1 : 0);
    AllOn(*t);
    for (int s = 0; s <= 100; ++s) EXPECT_EQ(t->Enabled[s], 1);
}

// TabForsunka looks the nozzle's flow up by nozzle and height. It then derives the pump values
// from the count: 29.1 × 5 = 145.5 l/min, and 145.5 × 60 / 1000 = 8.73 m³/h.
TEST(NozzleCalculation, FlowsHeadAndCarry) {
    auto t = NewTable();
    t->Nozzle[1] = 4;
    t->High[1] = 25;
    t->Kolvo[1] = 5;
    NozzleCarry carry;
    NozzleCalc n = TabForsunka(*t, 1, carry);
    EXPECT_NEAR(n.flowPerNozzle, 29.1, 1e-9);
    EXPECT_NEAR(n.pumpFlow, 145.5, 1e-9);
    EXPECT_NEAR(n.pumpM3h, 8.73, 1e-9);
    EXPECT_EQ(FormatNumber(n.head, 8), "1,2903226");
    EXPECT_EQ(n.thread, "G=1 1\\4 DN=32");

    // A sprudler after a row-3 collector: row 8's flows with row 3's top, add and thread.
    t->Nozzle[2] = 3;
    t->Nozzle[3] = 10;
    t->High[3] = 25;
    // The call for collector 2 is made only to leave its values in the carry for collector 3.
    TabForsunka(*t, 2, carry);
    n = TabForsunka(*t, 3, carry);
    EXPECT_EQ(n.top, 700);
    EXPECT_EQ(n.flowAdd, 1.0);
    EXPECT_EQ(n.thread, "G=1 DN=25");
    EXPECT_EQ(n.lowFlow, 85.0);
    EXPECT_EQ(n.highHead, 26.5);
    // The flow per nozzle is the looked-up low flow plus the add carried from the previous
    // collector: 85 + 1 = 86.
    EXPECT_NEAR(n.flowPerNozzle, 85.0 + 1.0, 1e-9);

    // First in a report: nothing to carry.
    NozzleCarry fresh;
    // With a fresh carry, the top, the add and the thread are zero or empty, and the flow is still
    // a finite number.
    n = TabForsunka(*t, 3, fresh);
    EXPECT_EQ(n.top, 0);
    EXPECT_EQ(n.flowAdd, 0);
    EXPECT_EQ(n.thread, "");
    EXPECT_TRUE(std::isfinite(n.flowPerNozzle));

    t->Nozzle[4] = 200;   // from a file
    // A nozzle number outside the table still gives the low flow of 85 here, and its name text is
    // empty.
    n = TabForsunka(*t, 4, fresh);
    EXPECT_EQ(n.lowFlow, 85.0);
    EXPECT_EQ(NozzleText(200), "");
    EXPECT_EQ(NozzleText(12), "Rotor");
    EXPECT_EQ(CollectorKindText(13), "");
    EXPECT_EQ(CollectorKindText(11), "Объект: Куб");
}

// FormatNumber writes a decimal comma and drops trailing zeros; the optional second argument
// limits the digits.
TEST(NozzleCalculation, NumberFormat) {
    EXPECT_EQ(FormatNumber(-0.86), "-0,86");
    EXPECT_EQ(FormatNumber(2), "2");
    EXPECT_EQ(FormatNumber(8.73, 8), "8,73");
    // Eight digits round the nearest double to 29.1 away.
    EXPECT_EQ(FormatNumber(29.099999999999998, 8), "29,1");
    EXPECT_EQ(FormatNumber(-0.0), "0");
}

TEST(Report, OneRingCollectorGivesTheExactLines) {
    auto t = NewTable();
    t->Kind[1] = kKindRing;
    t->Nozzle[1] = 4;
    t->High[1] = 25;
    t->Kolvo[1] = 5;
    t->X[1] = -0.86104f;
    t->Y[1] = 0.5f;
    t->Z[1] = 2.1f;
    t->Size[1] = 4;
    t->Naklon[1] = 3.3f;
    t->SpotGroups[1] = 2;
    t->SpotDmx[1] = 1;
    t->PumpDmx[1] = 117;
    t->ValveDmx[1] = 10;
    SetCollectorName(*t, 1, "Кольцо");
    std::vector<std::string> expected = {
        "Программа визуализации фонтанов",
        "Имя файла: /tmp/a.a3d",
        " ",
        " ",
        "=== ",
        "StrujaMin 25",
        "StrujaMax 800",
        "dlStrja 775",
        " ",
        "MinData Rasxod 27,9",
        "MaxData Rasxod 107",
        "dlRasxod 79,1",
        " ",
        "MinDataNpor 1",
        "MaxDataNpor 10",
        "dlNapor 9",
        "=== ",
        "1. Кольцо          ",
        "Положение X: -0,86   \tY: 0,5   \tZ: 2,1   \t ",
        "Тип: Кольцо",
        "Размер 4 m",
        "Высота 25 m",
        "Насадка Jet 12 mm",
        "Резьба G=1 1\\4 DN=32",
        "Расход форсунки 29,1 л\\мин",
        "Наклон 3,3 m",
        "Колво форсунок 5 шт",
        "Групп Прожекторов 2 шт.",
        "ADR DMX свет от 1 до 6",
        "ADR DMX Насос 117",
        "ADR DMX Клапана от 10 до 14",
        "Производительность насоса 145,5 л\\мин",
        "Производительность насоса 8,73 м3\\час",
        "Напор насоса 1,2903226 м",
    };
    std::vector<std::string> got = BuildReport(*t, "/tmp/a.a3d");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "line " << k;

    // The carry restarts with every report.
    t->Kind[2] = kKindLine;
    t->Nozzle[1] = 9;
    t->Nozzle[2] = 3;
    // Equal reports from two calls show that the carry starts afresh with each report. Collector
    // 1, being first, gets an empty thread.
    EXPECT_EQ(BuildReport(*t, "x"), BuildReport(*t, "x"));
    EXPECT_EQ(BuildReport(*t, "x")[23], "Резьба ");

    // A collector with no lights or no valves: the range ends where it starts, never before it.
    struct Empty { int spotDmx, groups, valveDmx, kolvo; const char* spots; const char* valves; } cases[] = {
        {0, 0, 0, 0, "ADR DMX свет от 0 до 0", "ADR DMX Клапана от 0 до 0"},
        {40, 0, 300, 0, "ADR DMX свет от 40 до 40", "ADR DMX Клапана от 300 до 300"},
        {40, 1, 300, 1, "ADR DMX свет от 40 до 42", "ADR DMX Клапана от 300 до 300"},
    };
    // Each range ends at start + channels - 1, but never before its start. One valve gives 300 to
    // 300, and so do zero valves.
    for (const Empty& e : cases) {
        t->SpotDmx[1] = uint16_t(e.spotDmx);
        t->SpotGroups[1] = uint8_t(e.groups);
        t->ValveDmx[1] = uint16_t(e.valveDmx);
        t->Kolvo[1] = uint8_t(e.kolvo);
        got = BuildReport(*t, "/tmp/a.a3d");
        EXPECT_EQ(got[28], e.spots);
        EXPECT_EQ(got[30], e.valves);
    }

    // A collector with a count but no kind is left out, and with no typed collector the report is
    // only the three header lines.
    auto empty = NewTable();
    empty->Kolvo[5] = 3;   // no type: not reported
    EXPECT_EQ(BuildReport(*empty, "No File"),
              (std::vector<std::string>{"Программа визуализации фонтанов", "Имя файла: No File", " "}));
}

class Diagram : public ::testing::Test {
protected:
    using T = DiagramPrimitive::Type;
    // Keeps the primitives of one type in their original order, so index checks follow drawing
    // order.
    std::vector<DiagramPrimitive> of(T type, const std::vector<DiagramPrimitive>& all) {
        std::vector<DiagramPrimitive> out;
        for (const auto& p : all)
            if (p.type == type) out.push_back(p);
        return out;
    }
    std::unique_ptr<CollectorTable> t = NewTable();
};

TEST_F(Diagram, RingWithDotsAndTheHighlight) {
    t->Kind[1] = kKindRing;
    t->Kolvo[1] = 4;
    t->X[1] = 10;
    t->Size[1] = 4;
    // Collector 2, which has no kind, is passed as the current one, and the grid flag is off.
    auto all = DiagramPrimitives(*t, 2, false);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].type, T::Fill);
    EXPECT_EQ(all[0].colour, kDiagramWhite);
    EXPECT_EQ(all[1].type, T::Rectangle);
    EXPECT_EQ(all[1].x1, 2);
    EXPECT_EQ(all[1].x2, 998);
    EXPECT_EQ(all[1].penWidth, 3);
    EXPECT_EQ(all[1].colour, kDiagramBlack);
    EXPECT_TRUE(of(T::Line, all).empty()) << "no grid";

    auto circles = of(T::Circle, all);
    ASSERT_EQ(circles.size(), 1u);
    // Positions scale by 10 px around the centre 500, so X 10 gives 600. Size 4 gives a radius of
    // 20.
    EXPECT_EQ(circles[0].x1, 600);
    EXPECT_EQ(circles[0].y1, 500);
    EXPECT_EQ(circles[0].r, 20);
    EXPECT_EQ(circles[0].colour, kDiagramGreen);
    EXPECT_EQ(circles[0].penWidth, 2);
    auto dots = of(T::Dot, all);
    ASSERT_EQ(dots.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // Dot k sits at k × 360 / Kolvo degrees, with sin for x and cos for y; the first dot is
        // red and the others teal.
        double a = k * 90 * M_PI / 180;
        EXPECT_NEAR(dots[k].x1, 600 + 20 * std::sin(a), 1e-9) << k;
        EXPECT_NEAR(dots[k].y1, 500 + 20 * std::cos(a), 1e-9) << k;
        EXPECT_EQ(dots[k].colour, k == 0 ? kDiagramRed : kDiagramTeal) << k;
    }
    EXPECT_EQ(of(T::Rectangle, all).size(), 1u) << "not the current collector";

    // As the current collector, the ring gets a dotted blue box at ±20 around its centre and a red
    // circle. The grid flag adds 22 grey lines.
    all = DiagramPrimitives(*t, 1, true);
    auto rects = of(T::Rectangle, all);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].x1, 580);
    EXPECT_EQ(rects[1].y1, 480);
    EXPECT_EQ(rects[1].x2, 620);
    EXPECT_EQ(rects[1].y2, 520);
    EXPECT_TRUE(rects[1].dotted);
    EXPECT_EQ(rects[1].colour, kDiagramBlue);
    EXPECT_EQ(of(T::Circle, all)[0].colour, kDiagramRed);
    auto lines = of(T::Line, all);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[2].x1, 100);
    EXPECT_EQ(lines[2].colour, kDiagramGrey);
}

TEST_F(Diagram, LineDotsAndEmptyCollectors) {
    t->Kind[1] = kKindLine;
    t->Kolvo[1] = 3;
    t->RotatAll[1] = 90;
    t->Size[1] = 2;
    // A line of length 2, turned by RotatAll 90, runs vertically from y 510 to 490 through x 500,
    // with its 3 dots evenly spaced along it.
    auto all = DiagramPrimitives(*t, 5, false);
    auto dots = of(T::Dot, all);
    ASSERT_EQ(dots.size(), 3u);
    double want[3][2] = {{500, 510}, {500, 500}, {500, 490}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dots[k].x1, want[k][0], 1e-9) << k;
        EXPECT_NEAR(dots[k].y1, want[k][1], 1e-9) << k;
    }
    auto lines = of(T::Line, all);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].y1, 510, 1e-9);
    EXPECT_NEAR(lines[0].y2, 490, 1e-9);

    t->Kolvo[1] = 0;
    t->Kind[2] = kKindRing;   // Kolvo 0
    // Collector 2 still draws its circle with a count of 0. Collector 3's NaN X is drawn at the
    // centre 500.
    t->X[3] = NAN;            // from a file: drawn at the centre, nothing undefined
    t->Kind[3] = kKindRing;
    t->Kolvo[3] = 1;
    t->Kind[4] = 11;          // an object: only its highlight
    all = DiagramPrimitives(*t, 4, false);
    // The line still draws with Kolvo 0 but has no dots. The object, as the current collector,
    // adds only its highlight box to the frame.
    EXPECT_EQ(of(T::Circle, all).size(), 2u);
    EXPECT_EQ(of(T::Line, all).size(), 1u);
    ASSERT_EQ(of(T::Dot, all).size(), 1u);
    EXPECT_EQ(of(T::Dot, all)[0].x1, 500);
    EXPECT_EQ(of(T::Rectangle, all).size(), 2u);
}

}  // namespace
