#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Kivo {

// A value of a font descriptor: either one token's text or a list of further values.
class DataElement {
public:
    explicit DataElement(bool isList) : isList(isList) {}
    virtual ~DataElement() = default;
    // A deep copy.
    [[nodiscard]] virtual std::unique_ptr<DataElement> Duplicate() const = 0;

    const bool isList;
};

// The raw characters of one token (quotes kept as written).
class SingleDataElement : public DataElement {
public:
    explicit SingleDataElement(std::string value = {}) : DataElement(false), value(std::move(value)) {}
    [[nodiscard]] std::unique_ptr<DataElement> Duplicate() const override;

    std::string value;
};

// An ordered list of owned values, which may themselves be lists.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    [[nodiscard]] std::unique_ptr<DataElement> Duplicate() const override;

    std::vector<std::unique_ptr<DataElement>> elements;
};

// Writes a value as text: a list as "(" + its elements joined by ", " + ")".
std::string DataElementToString(const DataElement& element);

} // namespace Kivo
