#pragma once

#include <memory>
#include <vector>

class MoltrixApp;

namespace Kivo {
class Graphics;
}

// A short-lived picture on the board screen: particles, floating scores, flashes, explosions and
// arcs. The board widget owns its effects, moves them once per tick and deletes one as soon as its
// Update reports it has ended. Positions are screen pixels.
class BoardEffect {
public:
    explicit BoardEffect(MoltrixApp& app) : app(app) {}
    virtual ~BoardEffect() = default;
    BoardEffect(const BoardEffect&) = delete;
    BoardEffect& operator=(const BoardEffect&) = delete;

    // One tick; false once the effect has ended.
    [[nodiscard]] virtual bool Update() = 0;
    virtual void Draw(Kivo::Graphics& g) = 0;

    MoltrixApp& app;
    float x = 0, y = 0;   // position
    float vx = 0, vy = 0; // velocity per tick
};

// The board's effects in drawing order; an effect may add more while it moves.
using EffectList = std::vector<std::unique_ptr<BoardEffect>>;
