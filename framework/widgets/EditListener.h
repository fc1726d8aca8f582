#pragma once

#include <string>

namespace Kivo {

// Receives the events of the edit fields it is given to, each tagged with the field's id, and may
// refuse keys, characters and whole new texts.
class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed in the field.
    virtual void OnEditEnter(int id, const std::string& text) = 0;
    virtual bool AllowKey(int id, int key) = 0;
    virtual bool AllowChar(int id, char c) = 0;
    // Refusing brings back the text, cursor and selection the field had before the change.
    virtual bool AllowText(int id, const std::string& newText) = 0;
};

} // namespace Kivo
