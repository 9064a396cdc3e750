#pragma once
// The engine hub (engine/engine.h) owns one of each of these per run.
namespace plat {
class Scene;
class Input;
class EventSystem;
class Physics2D;
class Camera;
class Screen;
class Tweens;
class PrefStore;
class AudioPlayer;
class Resources;
class Renderer;
class Engine;
}  // namespace plat
