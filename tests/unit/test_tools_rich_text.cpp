/*
 * Checks how marked-up names become typed text items, how those items become styled spans, and how
 * links and tag colours are resolved. The parsing tests compare item lists through their text
 * form. Tests that need colours set up a branding environment and a design preset first, and then
 * read the expected colour from the same design service the code under test relies on. The
 * remaining tests are tables of inputs and expected texts or flags.
 */
#include <QtTest>

#include "branding/models/design_converters.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/tools_link.h"
#include "branding/tools/tools_rich_text.h"
#include "support/branding_test_env.h"

using Items = QList<TextItem>;
// Lets QVariant carry the item type, and through it the list type used as a table column. The
// macro has to stand at global scope, outside the unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(TextItem)

namespace {
// Builds an item with empty args, which suits the plain, code and colour items in the tables.
TextItem item(const QString &text, TextItemType type = TextItemType::text) { return TextItem{text, type, QString()}; }

// Turns a list into one line, so a failed comparison prints both lists in full instead of just
// reporting a difference.
QString describe(const Items &items)
{
    QStringList out;
    for (const TextItem &i : items)
        out.append(toString(i));
    return out.join(QStringLiteral(", "));
}
} // namespace

class TestToolsRichText : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the order of the parsing steps as well as their results. Codes are taken out
    // before colour tags are read, and a line limit of 0 means no limit.
    void nameTextItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineLimit");
        QTest::addColumn<Items>("expected");
        using T = TextItemType;
        // The two markers enclose nothing, so they vanish and no promocode item is made.
        QTest::newRow("empty code dropped") << "!code!!code!Pizza" << 0 << Items{item("Pizza")};
        // A break is added after a code that opens the name. The blank that followed the code
        // stays in front of the break, which is why the second item starts with a blank and then
        // the newline.
        QTest::newRow("leading code on its own line")
            << "!code!SALE10!code! Pizza for two" << 0 << Items{item("SALE10", T::promocode), item(" \nPizza for two")};
        // The break goes after code B and not after A, because B is the last code on the first
        // line. The text between the two codes stays on their line.
        QTest::newRow("leading code reaches the last code of the first line")
            << "!code!A!code! and !code!B!code! x\ny" << 0
            << Items{item("A", T::promocode), item(" and "), item("B", T::promocode), item(" \nx\ny")};
        QTest::newRow("code later in the text gets no break")
            << "Pizza !code!SALE!code! now" << 0 << Items{item("Pizza "), item("SALE", T::promocode), item(" now")};
        QTest::newRow("leading blanks trimmed") << "  \t Pizza  " << 0 << Items{item("Pizza  ")};
        // The doubled backslash puts a literal backslash and n in the name. These count as line
        // breaks for the limit, so a limit of 2 drops "two".
        QTest::newRow("escaped breaks, limit 2") << "Pizza\\nfor\\ntwo" << 2 << Items{item("Pizza\nfor")};
        QTest::newRow("escaped breaks, no limit") << "Pizza\\nfor\\ntwo" << 0 << Items{item("Pizza\nfor\ntwo")};
        QTest::newRow("slash n") << "One/nTwo" << 0 << Items{item("One\nTwo")};
        QTest::newRow("real breaks and limit 1") << "One\nTwo\nThree" << 1 << Items{item("One")};
        // Hiding runs from the first marker to the last one. Matching the markers in pairs would
        // leave ACE instead of AE.
        QTest::newRow("hide greedy over several blocks") << "A!hide!B!hide!C!hide!D!hide!E" << 0 << Items{item("AE")};
        QTest::newRow("hide across lines") << "A!hide!B\nC!hide!D" << 0 << Items{item("AD")};
        QTest::newRow("hide unpaired stays") << "A!hide!B" << 0 << Items{item("A!hide!B")};
        QTest::newRow("colour pair")
            << "Big @GENERAL@sale@GENERAL@ today" << 0
            << Items{item("Big "), item("sale", T::general), item(" today")};
        QTest::newRow("colour lower case, unclosed") << "Big @general@sale" << 0 << Items{item("Big "), item("sale", T::general)};
        // Splitting at the tag gives parts 0 to 3, and the odd ones are coloured: b and d. The
        // last part counts even though no tag closes it. When a name starts with the tag, part 0
        // is empty but still counted, which keeps the parity right.
        QTest::newRow("parity counts empty parts")
            << "a@HINT@b@HINT@c@HINT@d" << 0 << Items{item("a"), item("b", T::hint), item("c"), item("d", T::hint)};
        QTest::newRow("inner tag literal")
            << "@GENERAL@x @HINT@y@HINT@@GENERAL@" << 0 << Items{item("x @HINT@y@HINT@", T::general)};
        // GENERAL is split before HINT. That first yields "@HINT@a" and a coloured "b@HINT@c"; the
        // HINT pass then colours a but leaves the coloured part alone, so its inner tag stays as
        // text.
        QTest::newRow("earlier table entry wins over an overlap")
            << "@HINT@a@GENERAL@b@HINT@c@GENERAL@" << 0
            << Items{item("a", T::hint), item("b@HINT@c", T::general)};
        QTest::newRow("tag inside a code literal") << "!code!A@HINT@B@HINT@!code!" << 0 << Items{item("A@HINT@B@HINT@", T::promocode)};
        // The tag pair encloses nothing, so the split colours no part and the name is kept with
        // its tags instead of being reduced to "x".
        QTest::newRow("tags kept when nothing changes") << "x@HINT@@HINT@" << 0 << Items{item("x@HINT@@HINT@")};
        QTest::newRow("only tags kept") << "@HINT@@HINT@" << 0 << Items{item("@HINT@@HINT@")};
        QTest::newRow("whole text coloured") << "@GREEN@go@GREEN@" << 0 << Items{item("go", T::green)};
        // The plain GENERAL tag does not match here, because its closing @ would have to come
        // right after the word.
        QTest::newRow("v2 tag is its own pass") << "@GENERAL_V2@x@GENERAL_V2@" << 0 << Items{item("x", T::generalV2)};
        QTest::newRow("empty name") << "" << 3 << Items{};
    }
    void nameTextItems()
    {
        QFETCH(QString, name);
        QFETCH(int, lineLimit);
        QFETCH(Items, expected);
        Items items = ToolsRichText::nameTextItems(name, lineLimit);
        // An empty name leaves one empty text item, which draws nothing.
        items.removeIf([](const TextItem &i) { return i.text.isEmpty(); });
        QCOMPARE(describe(items), describe(expected));
    }

    // An escaped break becomes a real one, and the hidden block is removed even though it spans a
    // real line break, leaving "a", a newline and "bc".
    void prepareTextKeepsInputEscapes()
    {
        const Items items = ToolsRichText::prepareText(QStringLiteral("a\\nb!hide!x\ny!hide!c"));
        QCOMPARE(describe(items), describe({item("a\nbc")}));
    }

    void textForms()
    {
        // Size and ends of the colour list are fixed because its order decides which tag wins an
        // overlap; hint comes last, as the GENERAL and HINT row in the table above needs.
        QCOMPARE(TextItemTypes::colors().size(), 18);
        QVERIFY(TextItemTypes::colors().first() == TextItemType::plain_1);
        QVERIFY(TextItemTypes::colors().last() == TextItemType::hint);
        QVERIFY(!TextItemTypes::isColor(TextItemType::promocode));
        QCOMPARE(toString(TextItemType::secondaryV2), QStringLiteral("TextItemType.secondaryV2"));
        QCOMPARE(toString(TextItem{"a", TextItemType::url, "https://x"}),
                 QStringLiteral("TextItem(text[a] type[TextItemType.url] args[https://x])"));
    }

    // Blanks inside a price and before the rouble sign become no-break spaces, so a price is not
    // torn apart at a line end. The blank in front of the price stays ordinary, and a number
    // without the sign, as in "day 2", is left alone.
    void prepareDishName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString nb(QChar(0x00A0));
        QTest::newRow("two groups") << "Combo 1 500 ₽" << "Combo 1" + nb + "500" + nb + "₽";
        QTest::newRow("one group") << "Pizza 499 ₽" << "Pizza 499" + nb + "₽";
        QTest::newRow("no blank") << "499₽" << "499₽";
        QTest::newRow("two prices") << "A 1 200 ₽ / B 90 ₽" << "A 1" + nb + "200" + nb + "₽ / B 90" + nb + "₽";
        QTest::newRow("no price") << "Soup of the day 2" << "Soup of the day 2";
    }
    void prepareDishName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ToolsRichText::prepareDishName(name), expected);
    }

    // Spans keep the order and number of the items. The environment and the preset must be in
    // place before the call, because the promocode colour comes from the active design.
    void buildSpans()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", "modern"}});
        const Items items{item("Big "), item("sale", TextItemType::general), item("code", TextItemType::promocode),
                          TextItem{"mail", TextItemType::email, "a@b.c"}, TextItem{"site", TextItemType::url, "https://x.y"}};
        const TextStyle style = TextStyle::make("Pragmatica", 60, 1.0, std::nullopt);
        // The last argument asks for upper case; the check with false further down leaves "Big "
        // as it was.
        const QList<TextSpan> spans = ToolsRichText::buildSpans(items, style, QColor(Qt::yellow), true);
        QCOMPARE(spans.size(), 5);
        QCOMPARE(spans[0].text, QStringLiteral("BIG "));
        QCOMPARE(spans[0].color, QColor(Qt::yellow));
        // A colour tag is a box behind the text, not a text colour.
        QCOMPARE(spans[1].text, QStringLiteral("SALE"));
        QCOMPARE(spans[1].color, QColor(Qt::yellow));
        // The expected colour is read from the resolved design and not written out, so a change of
        // the preset's palette does not break the test.
        const QColor general = service<ServiceVarnelDesign>().resolvedModern().colorGeneralFF6060();
        QCOMPARE(spans[2].color, general);
        QCOMPARE(spans[3].link, QStringLiteral("mailto:a@b.c"));
        // Mail and web items react to a tap, while a promocode is coloured but not tappable.
        QVERIFY(spans[3].tappable && spans[4].tappable && !spans[2].tappable);
        for (const TextSpan &s : spans)
            QCOMPARE(s.style, style);
        // The items keep their case; no base colour means white.
        QCOMPARE(items[0].text, QStringLiteral("Big "));
        QCOMPARE(ToolsRichText::buildSpans(items, style, std::nullopt, false)[0].color, QColor(Qt::white));
        QCOMPARE(ToolsRichText::buildSpans(items, style, std::nullopt, false)[0].text, QStringLiteral("Big "));
    }

    // Web links need a host and mail links need an address; the scheme may be in any case.
    // "http:/x" has a path but no host, so it is refused, as are other schemes and relative paths.
    void openableLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("http") << "HTTP://example.org" << true;
        QTest::newRow("mailto") << "mailto:a@b.c" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/promo" << false;
        QTest::newRow("http without host") << "http:/x" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
    }
    void openableLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // An empty result is how the function refuses a link, so emptiness alone is compared with
        // the flag.
        QCOMPARE(!ToolsRichText::openableLink(link).isEmpty(), opens);
    }

    // Each preset maps a tag to the slot of the same key, except where it has none (transparent).
    void highlightColors_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("transparent");
        // These lists name the tags for which a preset has no slot, written as lower-case keys
        // without the @ signs.
        const QStringList basic{"dark_2", "tertiary", "hint"};
        const QStringList classic{"plain_2", "light", "general_v2", "secondary_v2", "green"};
        const QStringList modern{"plain_2", "dark_2", "superdark", "light", "general_v2", "secondary_v2", "hint"};
        for (const char *theme : {"light", "dark"}) {
            QTest::addRow("basic %s", theme) << "basic" << theme << basic;
            QTest::addRow("classic %s", theme) << "classic" << theme << classic;
            QTest::addRow("modern %s", theme) << "modern" << theme << modern;
        }
    }
    void highlightColors()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QStringList, transparent);
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"preset", preset.toStdString()}, {"color_theme", theme.toStdString()}});
        const ServiceVarnelDesign &design = service<ServiceVarnelDesign>();
        const Json record = preset == "basic" ? design.resolvedBasic().toJson()
            : preset == "classic"             ? design.resolvedClassic().toJson()
                                              : design.resolvedModern().toJson();
        for (TextItemType type : TextItemTypes::colors()) {
            const QString tag = TextItemTypes::colorTag(type);
            // Strips the @ at both ends and lowers the case, turning "@GENERAL_V2@" into
            // "general_v2", the form used by the design record.
            const QString key = tag.mid(1, tag.size() - 2).toLower();
            const QColor got = ToolsRichText::highlightColor(type);
            // Tags without a slot are settled here, before the record is asked for their key,
            // since the checks below demand that the key exists.
            if (transparent.contains(key)) {
                QVERIFY2(got.alpha() == 0, qPrintable(key));
                continue;
            }
            QVERIFY2(record.contains(key.toStdString()), qPrintable(key));
            // The record's text goes through the design's own converter, so both sides are
            // compared as colours and not as spellings.
            QCOMPARE(got, *ColorConverterNullable::fromJson(record.at(key.toStdString())));
            QVERIFY2(got.alpha() == 255, qPrintable(key));
        }
        // Types that are not colour tags get a transparent box under each preset.
        QCOMPARE(ToolsRichText::highlightColor(TextItemType::promocode).alpha(), 0);
        QCOMPARE(ToolsRichText::highlightColor(TextItemType::text).alpha(), 0);
    }

    // Joining leaves one slash between base and path, whether or not the base ends in one. An
    // absolute address ignores the base, with its scheme matched in any case, and an empty path
    // does not turn into the bare base.
    void useGlobalLinkIfNeed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("one slash between") << "/img/promo.svg" << "https://host/" << "https://host/img/promo.svg";
        QTest::newRow("no slash on the base") << "/img/a.png" << "https://host" << "https://host/img/a.png";
        QTest::newRow("absolute stays") << "HTTPS://cdn/a.png" << "https://host/" << "HTTPS://cdn/a.png";
        QTest::newRow("empty stays empty") << "" << "https://host/" << "";
        QTest::newRow("triple slash") << "https:///a.png" << "https://host/" << "https://a.png";
    }
    void useGlobalLinkIfNeed()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        // The leading :: is required: inside this class the plain name finds the test slot, which
        // takes no arguments.
        QTEST(::useGlobalLinkIfNeed(path, base), "url");
    }
};

QTEST_GUILESS_MAIN(TestToolsRichText)
#include "test_tools_rich_text.moc"
