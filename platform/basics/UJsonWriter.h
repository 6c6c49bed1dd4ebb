#pragma once
// JSON text made value by value, always valid: strings escaped (bytes that
// are not UTF-8 become U+FFFD), numbers that are not finite written as null,
// commas and indentation placed by the writer. Keys and values are given in
// the order they are to appear.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value, inside an object.
    void Key(std::string_view key);
    void String(std::string_view text);
    // The shortest text that reads back as the same double.
    void Number(double value);
    void Integer(int64_t value);
    void Bool(bool value);
    void Null();
    // A key and its value at once.
    void StringField(std::string_view key, std::string_view text);
    void NumberField(std::string_view key, double value);
    void IntegerField(std::string_view key, int64_t value);
    void BoolField(std::string_view key, bool value);

    // The text so far, ended by a line end once the outermost value is closed.
    const std::string& Text() const { return FText; }

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();
    void Quoted(std::string_view text);

    std::string FText;
    // Per open bracket: whether a value has been written in it yet.
    std::vector<bool> FHasValue;
    bool FAfterKey = false;
};
