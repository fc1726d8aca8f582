/*
 * Defines these constructors and destructors where ImageFont and GameSound are complete, as
 * unique_ptr needs for deletion.
 */
#include "game/app/GameResources.h"

#include "framework/fonts/ImageFont.h"
#include "game/app/GameSound.h"

GameFonts::GameFonts() = default;
GameFonts::~GameFonts() = default;

GameSounds::GameSounds() = default;
GameSounds::~GameSounds() = default;
