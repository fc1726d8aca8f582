#include "game/app/MoltrixApp.h"

int main() {
    MoltrixApp app;
    app.Init();
    app.Run();
    app.Shutdown();
    return 0;
}
