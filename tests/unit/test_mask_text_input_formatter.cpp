// The settings PIN's input mask: four decimal digits, whatever is typed or pasted.
#include <QtTest>

#include "support/libs/mask_text_input_formatter.h"

class TestMaskTextInputFormatter : public QObject {
    Q_OBJECT
private slots:
    // Each row: the field's text before, the text the edit left, the caret
    // after the edit; what the field shows then, the digits and the caret.
    void edits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("shownCaret");
        QTest::newRow("first digit") << "" << "1" << 1 << "1" << 1;
        QTest::newRow("a letter is ignored") << "12" << "12a" << 3 << "12" << 2;
        QTest::newRow("only letters") << "" << "abc" << 3 << "" << 0;
        QTest::newRow("pasted mix keeps the first four digits") << "" << "1a2b3c4d5" << 9 << "1234" << 4;
        QTest::newRow("a fifth digit is dropped") << "1234" << "12345" << 5 << "1234" << 4;
        QTest::newRow("insert in the middle") << "13" << "123" << 2 << "123" << 2;
        QTest::newRow("insert in the middle of a full field") << "1234" << "19234" << 2 << "1923" << 2;
        QTest::newRow("delete the last") << "123" << "12" << 2 << "12" << 2;
        QTest::newRow("delete in the middle") << "1234" << "134" << 1 << "134" << 1;
        QTest::newRow("replace a selection") << "1234" << "1994" << 3 << "1994" << 3;
        QTest::newRow("clear everything") << "1234" << "" << 0 << "" << 0;
        QTest::newRow("paste over everything") << "1234" << "x5678" << 5 << "5678" << 4;
    }
    void edits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        QFETCH(int, shownCaret);
        MaskTextInputFormatter formatter = MaskTextInputFormatter::digits(4);
        // Bring the formatter to the state "before" by typing it from empty.
        const TextEditingValue start = formatter.formatEditUpdate({"", 0}, {before, int(before.size())});
        QCOMPARE(start.text, before);
        const TextEditingValue result = formatter.formatEditUpdate(start, {after, caret});
        QCOMPARE(result.text, shown);
        QCOMPARE(result.cursor, shownCaret);
        QCOMPARE(formatter.getUnmaskedText(), shown);
    }

    void editFromEmptyForgetsWhatWasEntered()
    {
        MaskTextInputFormatter formatter = MaskTextInputFormatter::digits(4);
        formatter.formatEditUpdate({"", 0}, {"12", 2});
        // The field was emptied behind the formatter's back; the next edit starts afresh.
        const TextEditingValue result = formatter.formatEditUpdate({"", 0}, {"7", 1});
        QCOMPARE(result.text, QStringLiteral("7"));
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("7"));
    }

    void repeatedUpdateReturnsTheOldValue()
    {
        MaskTextInputFormatter formatter = MaskTextInputFormatter::digits(4);
        const TextEditingValue first = formatter.formatEditUpdate({"", 0}, {"1a", 2});
        QCOMPARE(first.text, QStringLiteral("1"));
        // The same edit delivered again (the field echoes it) changes nothing.
        const TextEditingValue again = formatter.formatEditUpdate(first, {"1a", 2});
        QCOMPARE(again, first);
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("1"));
    }

    void literalsStandBetweenSlots()
    {
        MaskTextInputFormatter formatter(QStringLiteral("##-##"), {{QLatin1Char('#'), QRegularExpression(QStringLiteral("^\\d$"))}});
        const TextEditingValue result = formatter.formatEditUpdate({"", 0}, {"1234", 4});
        QCOMPARE(result.text, QStringLiteral("12-34"));
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("1234"));
        formatter.clear();
        QCOMPARE(formatter.getMaskedText(), QString());
    }
};

QTEST_GUILESS_MAIN(TestMaskTextInputFormatter)
#include "test_mask_text_input_formatter.moc"
