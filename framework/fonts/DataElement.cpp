/*
 * Copies and prints descriptor values by recursing through lists down to single tokens. Printing
 * picks its static_cast by `isList`, so that flag must agree with the object's real class.
 */
#include "framework/fonts/DataElement.h"

namespace Kivo {

std::unique_ptr<DataElement> SingleDataElement::Duplicate() const {
    return std::make_unique<SingleDataElement>(value);
}

std::unique_ptr<DataElement> ListDataElement::Duplicate() const {
    auto copy = std::make_unique<ListDataElement>();
    copy->elements.reserve(elements.size());
    for (const auto& element : elements)
        copy->elements.push_back(element->Duplicate());
    return copy;
}

// A list of a and (b, c) prints as "(a, (b, c))", an empty list as "()".
std::string DataElementToString(const DataElement& element) {
    if (!element.isList)
        return static_cast<const SingleDataElement&>(element).value;
    std::string text = "(";
    const auto& list = static_cast<const ListDataElement&>(element);
    for (size_t i = 0; i < list.elements.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += DataElementToString(*list.elements[i]);
    }
    return text + ")";
}

} // namespace Kivo
