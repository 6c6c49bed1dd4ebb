// JSON text from the writer, read back by Qt's parser: whatever the strings
// and numbers, the text is valid and gives the same values.

#include "UJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A failed check here is recorded without stopping the test, and the caller gets an empty
// document; ASSERT_EQ cannot be used in a function that returns a value.
QJsonDocument Parse(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return doc;
}

} // namespace

TEST(JsonWriter, Layout)
{
    TJsonWriter json;
    json.BeginObject();
    json.Key("a");
    json.Integer(1);
    json.Key("list");
    json.BeginArray();
    json.Bool(true);
    json.BeginObject();
    json.EndObject();
    json.Null();
    json.EndArray();
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.EndObject();
    // Each open level indents by two spaces, an empty object or array closes without a line break
    // inside it, and the text ends with a line feed.
    EXPECT_EQ(json.Text(), "{\n  \"a\": 1,\n  \"list\": [\n    true,\n    {},\n    null\n  ],\n  \"empty\": []\n}\n");
}

TEST(JsonWriter, StringsAndNumbersReadBack)
{
    // Each byte outside valid UTF-8 is expected back as one U+FFFD, the bytes EF BF BD, so three
    // Windows-1251 letters give three of them. The length 10 in the control-character text takes
    // in the literal's own terminating zero, so two zero bytes stand before the e.
    const struct {
        const char* Name;
        std::string Text;
        std::string Read; // as UTF-8
    } strings[] = {
        {"quotes and backslashes", "a\"b\\c/", "a\"b\\c/"},
        {"control characters", std::string("t\tn\nr\rz\x01\x1f", 10) + std::string(1, '\0') + "e",
            std::string("t\tn\nr\rz\x01\x1f", 10) + std::string(1, '\0') + "e"},
        {"Cyrillic and CJK", "ЭКГ 心电图", "ЭКГ 心电图"},
        {"Windows-1251 bytes", "\xDD\xCA\xC3.png", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.png"},
        {"cut sequence", "ab\xD0", "ab\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    const double numbers[] = {0.0, -0.0, 1.0 / 3, -7.874015748031496, 1e-300, 1.7976931348623157e308, 25};
    TJsonWriter json;
    json.BeginObject();
    json.Key("strings");
    json.BeginArray();
    for (const auto& s : strings)
        json.String(s.Text);
    json.EndArray();
    json.Key("numbers");
    json.BeginArray();
    for (double v : numbers)
        json.Number(v);
    // JSON has no form for NaN or infinity, so null is expected for both; they are the two
    // elements past the end of numbers.
    json.Number(std::numeric_limits<double>::quiet_NaN());
    json.Number(-INFINITY);
    json.EndArray();
    json.Key("key \"quoted\"");
    json.Integer(-9007199254740993);
    json.EndObject();

    const QJsonObject root = Parse(json.Text()).object();
    const QJsonArray s = root["strings"].toArray();
    ASSERT_EQ(s.size(), int(std::size(strings)));
    for (int i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i].toString().toStdString(), strings[i].Read) << strings[i].Name;
    const QJsonArray n = root["numbers"].toArray();
    ASSERT_EQ(n.size(), int(std::size(numbers)) + 2);
    for (int i = 0; i < int(std::size(numbers)); ++i)
        EXPECT_EQ(n[i].toDouble(), numbers[i]) << i;
    EXPECT_TRUE(n[int(std::size(numbers))].isNull());
    EXPECT_TRUE(n[int(std::size(numbers)) + 1].isNull());
    EXPECT_TRUE(root.contains("key \"quoted\""));
    EXPECT_NE(json.Text().find("-9007199254740993"), std::string::npos);
    // -0.0 == 0.0 holds, so the loop above cannot see a sign. The search covers the whole text: a
    // string or number added above must not contain these two characters itself.
    EXPECT_EQ(json.Text().find("-0"), std::string::npos); // no negative zero
}
