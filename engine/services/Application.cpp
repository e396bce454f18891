/*
 * Forwards the game's quit request and query to the current engine, logging only the first request
 * and doing nothing without an engine.
 */
#include "engine/services/Application.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace sw {

void Application::quit() {
    Engine* e = Engine::current();
    if (!e) return;
    if (!e->quitRequested()) Log::info("quit requested");
    e->requestQuit();
}

bool Application::quitRequested() {
    const Engine* e = Engine::current();
    return e && e->quitRequested();
}

} // namespace sw
