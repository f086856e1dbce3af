/*
 * Holds the design defaults as macro tables that take another macro, X, and apply it to one row
 * after another. A single table can so declare fields, read keys and fill in defaults without the
 * three drifting apart, and a slot is added by adding one row. Style rows have nine columns, and
 * the last six follow the parameter order of TextStyle::make; colour rows have six. An X has to
 * accept exactly the columns of its table. Rows are joined by backslashes, so a // comment inside
 * a table would swallow the rows after it.
 */
#pragma once
// The slots of the three design presets and their defaults, one row per slot.
// Each row names the JSON key, the section's field and the resolved record's
// field, then the defaults. The tables expand into the section records, the
// resolved records and the light, dark and own default sets.
//
// Text styles: key, section field, resolved field, family, size, line height
// (multiple of the size), letter spacing (design units), wght, wdth. The same
// style is the light, the dark and the own default of its slot.
//
// Colours (#AARRGGBB): key, section field, resolved field, light, dark, own.
// "own" is the value of a resolved record built from nothing.

#define DALVI_BASIC_STYLES(X)                                                                  \
    X("small",     small,   styleSmall12,  "Pragmatica", 12,  1.25,      0.48, 450,  90)       \
    X("small_2",   small2,  styleSmall14,  "Pragmatica", 14,  17.0 / 14, 0.24, 600,  80)       \
    X("g_small_2", gSmall2, styleGSmall2,  "Pragmatica", 16,  1.125,     0.32, 600,  80)       \
    X("medium",    medium,  styleMedium20, "Pragmatica", 20,  1.0,       0.4,  600,  80)       \
    X("name",      name,    styleName40,   "Pragmatica", 40,  0.875,     -0.4, 700,  50)       \
    X("basic",     basic,   styleBasic60,  "Pragmatica", 60,  50.0 / 60, -0.6, 700,  50)       \
    X("big",       big,     styleBig100,   "Pragmatica", 100, 0.8,       -2.0, 700,  50)

// All alpha bytes are FF, so the defaults are opaque; a value typed with six digits would have
// alpha 00. Resolved names are identifiers and do not promise the value: colorPlainFFFFFF is
// FEFEFE in the light set, 000000 in the dark one and FFFFFF in the own one. That slot is also the
// one place in this table where own differs from light, so a change to another light value
// normally needs the same change in the last column. Note that success differs by one digit
// between light (42AF00) and dark (43AF00).
#define DALVI_BASIC_COLORS(X)                                                                  \
    X("plain_1",      plain1,      colorPlainFFFFFF,     0xFFFEFEFE, 0xFF000000, 0xFFFFFFFF)   \
    X("plain_2",      plain2,      colorPlain000000,     0xFF000000, 0xFFFFFFFF, 0xFF000000)   \
    X("basic_1",      basic1,      colorBasicF8F8F8,     0xFFF8F8F8, 0xFF202020, 0xFFF8F8F8)   \
    X("basic_2",      basic2,      colorBasicD8D8D8,     0xFFD8D8D8, 0xFF646464, 0xFFD8D8D8)   \
    X("basic_3",      basic3,      color101010,          0xFF101010, 0xFFF8F8F8, 0xFF101010)   \
    X("dark_1",       dark1,       colorDark606060,      0xFF606060, 0xFF606060, 0xFF606060)   \
    X("superdark",    superdark,   colorSuperDark383838, 0xFF383838, 0xFF383838, 0xFF383838)   \
    X("light",        light,       colorLight202020,     0xFF202020, 0xFFD8D8D8, 0xFF202020)   \
    X("general",      general,     colorGeneralFF1E1E,   0xFFFF1E1E, 0xFFFF4040, 0xFFFF1E1E)   \
    X("general_v2",   generalV2,   colorGeneral008D42,   0xFF008D42, 0xFF008D42, 0xFF008D42)   \
    X("secondary",    secondary,   colorSecondaryFEC001, 0xFFFEC001, 0xFFD4A000, 0xFFFEC001)   \
    X("secondary_v2", secondaryV2, colorSecondaryFE9901, 0xFFFE9901, 0xFFFE9901, 0xFFFE9901)   \
    X("green",        green,       colorGreen43AF00,     0xFF43AF00, 0xFF43AF00, 0xFF43AF00)   \
    X("error",        error,       colorErrorFF1E1E,     0xFFFF1E1E, 0xFFFF1E1E, 0xFFFF1E1E)   \
    X("success",      success,     colorSuccess42AF00,   0xFF42AF00, 0xFF43AF00, 0xFF42AF00)   \
    X("hint",         hint,        colorHint,            0xFFFFF1DC, 0xFF505050, 0xFFFFF1DC)   \
    X("process",      process,     colorProcess,         0xFFFEC001, 0xFFFEC001, 0xFFFEC001)

// Classic's "basic" style has size 50 although its resolved field is named for 60.
#define DALVI_CLASSIC_STYLES(X)                                                                       \
    X("small",   small,  styleSmall12,  "Pragmatica",    12,  1.25,       0.48, 550,  90)             \
    X("small_2", small2, styleSmall14,  "Pragmatica",    14,  15.0 / 14,  0.42, 500,  90)             \
    X("medium",  medium, styleMedium20, "Pragmatica",    20,  1.0,        0.4,  600,  80)             \
    X("name",    name,   styleName50,   "Helsa Display", 50,  1.0,        -1.0, none, none)           \
    X("basic",   basic,  styleBasic60,  "Pragmatica",    50,  1.0,        -0.5, 378,  65)             \
    X("big",     big,    styleBig110,   "Helsa Display", 110, 90.0 / 110, -2.2, none, none)           \
    X("title",   title,  styleTitle70,  "Helsa Display", 70,  60.0 / 70,  -1.4, 400,  60)

// Classic's own values equal its dark set.
#define DALVI_CLASSIC_COLORS(X)                                                                \
    X("basic_1",   basic1,    colorBasicF8F8F8,     0xFF080808, 0xFFF8F8F8, 0xFFF8F8F8)        \
    X("basic_2",   basic2,    colorBasicD8D8D8,     0xFF303030, 0xFFD8D8D8, 0xFFD8D8D8)        \
    X("basic_3",   basic3,    colorBasic080808,     0xFFF8F8F8, 0xFF080808, 0xFF080808)        \
    X("dark_1",    dark1,     colorDark808080,      0xFF808080, 0xFF808080, 0xFF808080)        \
    X("dark_2",    dark2,     colorDark686868,      0xFF686868, 0xFF686868, 0xFF686868)        \
    X("superdark", superdark, colorSuperDark303030, 0xFFD8D8D8, 0xFF303030, 0xFF303030)        \
    X("plain_1",   plain1,    colorPlain000000,     0xFFFFFFFF, 0xFF000000, 0xFF000000)        \
    X("general",   general,   colorGeneralD1B155,   0xFF977C2C, 0xFFD1B155, 0xFFD1B155)        \
    X("secondary", secondary, colorSecondary625225, 0xFF625225, 0xFF625225, 0xFF625225)        \
    X("tertiary",  tertiary,  colorTertiaryF4B500,  0xFFF4B500, 0xFFF4B500, 0xFFF4B500)        \
    X("hint",      hint,      colorHintFFF1DC,      0xFFFCFCFC, 0xFFFFF1DC, 0xFFFFF1DC)        \
    X("error",     error,     colorErrorD15555,     0xFFD15555, 0xFFD15555, 0xFFD15555)        \
    X("success",   success,   colorSuccess51CF5E,   0xFF51CF5E, 0xFF51CF5E, 0xFF51CF5E)        \
    X("process",   process,   colorProcess,         0xFFCD9800, 0xFFFFDC60, 0xFFFFDC60)

// Fractions give the line height in units over the size: 40.0 / 42 is a 40-unit line at size 42.
// One operand must stay a floating literal, since 40 / 42 in integers is 0. Spacing is in units
// too, so 0.56 at size 14 is 4 percent and has to be recalculated when the size changes. The bare
// word none, here the spacing of name and basic, is no string or number: the code that expands the
// table must have that name in scope. The same key may lead to another resolved field in another
// preset: "name" is styleName42 here but styleName40 in the basic table.
#define DALVI_MODERN_STYLES(X)                                                                 \
    X("small",   small,  styleSmall12,  "Pragmatica", 12,  1.25,      0.48, 550, 90)           \
    X("small_2", small2, styleSmall14,  "Pragmatica", 14,  15.0 / 14, 0.56, 650, 80)           \
    X("medium",  medium, styleMedium20, "Pragmatica", 20,  1.0,       0.8,  650, 80)           \
    X("name",    name,   styleName42,   "Pragmatica", 42,  40.0 / 42, none, 800, 60)           \
    X("basic",   basic,  styleBasic60,  "Pragmatica", 60,  50.0 / 60, none, 800, 60)           \
    X("big",     big,    styleBig100,   "Pragmatica", 100, 0.8,       -1.0, 760, 55)

// Own repeats light in this table except for process, which has three different values: D8B845,
// AB900A and 5F4E11. A key shared with another preset does not carry the same role: plain_1 is
// black in the light set here and white in the dark one, while the basic table has it near white
// in light and black in dark. Copying a row between tables can therefore turn text and background
// the wrong way round. The slots basic_1 and basic_3 trade F0F0F0 and 202020 between light and
// dark, whereas basic_2 stays D0D0D0, so the first two should be changed together.
#define DALVI_MODERN_COLORS(X)                                                                 \
    X("basic_1",   basic1,    colorBasicF0F0F0,     0xFFF0F0F0, 0xFF202020, 0xFFF0F0F0)        \
    X("basic_2",   basic2,    colorBasicD0D0D0,     0xFFD0D0D0, 0xFFD0D0D0, 0xFFD0D0D0)        \
    X("basic_3",   basic3,    colorBasic202020,     0xFF202020, 0xFFF0F0F0, 0xFF202020)        \
    X("plain_1",   plain1,    colorPlain000000,     0xFF000000, 0xFFFFFFFF, 0xFF000000)        \
    X("general",   general,   colorGeneralFF6060,   0xFFFF6060, 0xFF490606, 0xFFFF6060)        \
    X("secondary", secondary, colorSecondaryFFDC60, 0xFFFFDC60, 0xFFCB552A, 0xFFFFDC60)        \
    X("tertiary",  tertiary,  colorTertiaryFFEEB1,  0xFFFFEEB1, 0xFFFFEEB1, 0xFFFFEEB1)        \
    X("dark_1",    dark1,     colorDark583030,      0xFF583030, 0xFFA34522, 0xFF583030)        \
    X("green",     green,     colorGreen00740C,     0xFF00740C, 0xFF00740C, 0xFF00740C)        \
    X("error",     error,     colorError7F0000,     0xFF7F0000, 0xFFFF4343, 0xFF7F0000)        \
    X("success",   success,   colorSuccess027F00,   0xFF027F00, 0xFF037F00, 0xFF027F00)        \
    X("process",   process,   colorProcess,         0xFFD8B845, 0xFFAB900A, 0xFF5F4E11)        \
    X("hint",      hint,      colorHint,            0xFFFFF1DC, 0xFF981F1F, 0xFFFFF1DC)
