#include "engine/web_loop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>

#include "engine/audio.h"
#include "engine/draw_signature.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/renderer.h"
#include "engine/services.h"

namespace plat {

namespace {

// After this long without a change the loop rests: a step every
// kStillFrameMs instead of every animation frame, woken at once by input.
constexpr double kStillAfterMs = 500;
constexpr double kStillFrameMs = 100;

// For measurements: the moment the first picture went to the canvas.
EM_JS(void, markFirstFrame, (), { performance.mark('varnel-first-frame'); });

// The page's shell script (web/shell.js) does the work; these only call it.
EM_JS(void, webStoreChanged, (), { Module.varnelWeb.storeChanged(); });
EM_JS(int, webOpenUrl, (const char* url), { return Module.varnelWeb.openUrl(UTF8ToString(url)) ? 1 : 0; });
EM_JS(int, webCopyText, (const char* text), { return Module.varnelWeb.copyText(UTF8ToString(text)) ? 1 : 0; });
EM_JS(int, webShareText, (const char* text), { return Module.varnelWeb.shareText(UTF8ToString(text)) ? 1 : 0; });
// Where the last mouse press was on the canvas, in the window's units: SDL
// gives a press the place of the last move, and a press may come with none.
EM_JS(int, webPressPoint, (int width, int height, float* xy), {
  var p = Module.varnelWeb.pressPoint(width, height);
  if (!p) return 0;
  HEAPF32[xy >> 2] = p[0];
  HEAPF32[(xy >> 2) + 1] = p[1];
  return 1;
});
// The screen's safe area insets (CSS env(safe-area-inset-*)) in the
// window's units: top, right, bottom, left.
EM_JS(void, webSafeInsets, (float* insets), {
  var v = Module.varnelWeb.safeInsets();
  for (var i = 0; i < 4; i++) HEAPF32[(insets >> 2) + i] = v[i];
});

EM_JS(int, webInnerWidth, (), { return Math.round(window.innerWidth); });
EM_JS(int, webInnerHeight, (), { return Math.round(window.innerHeight); });

// Links open in a new tab; a share goes to the browser's share sheet where
// it has one, else to its clipboard.
class WebSystemAccess : public SystemAccess {
 public:
  bool openUrl(const std::string& url) override { return webOpenUrl(url.c_str()) != 0; }
  bool setClipboardText(const std::string& text) override { return webCopyText(text.c_str()) != 0; }
  bool showShareSheet(const std::string& text) override { return webShareText(text.c_str()) != 0; }
};

struct WebLoop {
  Engine& engine;
  SDL_Window* window = nullptr;
  std::unique_ptr<Renderer> renderer;
  bool focused = true;
  std::uint64_t lastSignature = 0;
  bool mustDraw = true;
  bool presented = false;
  double lastMs = 0;
  double lastChangeMs = 0;  // the last drawn change or input
  // Resting: the next step is a timeout's (its id), not an animation frame's.
  bool resting = false;
  long restingStep = 0;
  int width = 0, height = 0;
  // The finger that is the pointer, while one is down.
  bool fingerDown = false;
  SDL_FingerID finger = 0;

  void loseFocus() {
    if (focused) engine.notifyFocus(false);
    focused = false;
    // Whatever the game wrote without saving is kept too.
    engine.prefs().save();
  }
  void gainFocus() {
    if (!focused) engine.notifyFocus(true);
    focused = true;
  }

  void followWindowSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0 || (w == width && h == height)) return;
    width = w;
    height = h;
    followSafeArea(engine, w, h);
    engine.resize(w, h);
    mustDraw = true;
  }

  Vec2 pressPoint(const SDL_MouseButtonEvent& b) const {
    float xy[2];
    if (webPressPoint(width, height, xy)) return Vec2{xy[0], xy[1]};
    return Vec2{float(b.x), float(b.y)};
  }

  Vec2 fingerPoint(const SDL_TouchFingerEvent& f) const { return Vec2{f.x * float(width), f.y * float(height)}; }

  void handle(const SDL_Event& ev) {
    Input& input = engine.input();
    switch (ev.type) {
      // The mouse SDL makes of a touch is dropped: the finger itself is the pointer.
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && !fingerDown && ev.button.button == SDL_BUTTON_LEFT)
          input.pushPointerDown(pressPoint(ev.button));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && !fingerDown && ev.button.button == SDL_BUTTON_LEFT)
          input.pushPointerUp(Vec2{float(ev.button.x), float(ev.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID && !fingerDown)
          input.pushPointerMove(Vec2{float(ev.motion.x), float(ev.motion.y)});
        break;
      // One finger at a time, as the game's single pointer; others are ignored.
      case SDL_FINGERDOWN:
        if (!fingerDown) {
          fingerDown = true;
          finger = ev.tfinger.fingerId;
          input.pushPointerDown(fingerPoint(ev.tfinger));
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown && ev.tfinger.fingerId == finger) input.pushPointerMove(fingerPoint(ev.tfinger));
        break;
      case SDL_FINGERUP:
        if (fingerDown && ev.tfinger.fingerId == finger) {
          fingerDown = false;
          input.pushPointerUp(fingerPoint(ev.tfinger));
        }
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat) input.pushKey(ev.key.keysym.scancode);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) followWindowSize();
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) mustDraw = true;
        break;
      default: break;
    }
  }

  void frame() {
    SDL_Event ev;
    bool hadEvents = false;
    while (SDL_PollEvent(&ev)) {
      handle(ev);
      hadEvents = true;
    }
    followWindowSize();
    const double now = emscripten_get_now();
    if (hadEvents) lastChangeMs = now;
    // A tab in the background gets no frames; coming back is one short frame.
    const double dt = std::clamp((now - lastMs) / 1000.0, 0.0, 0.1);
    lastMs = now;
    engine.step(dt);
    const std::uint64_t signature = drawSignature(engine.scene(), engine.camera());
    if (mustDraw || signature != lastSignature) {
      renderer->draw(engine.scene(), engine.camera());
      renderer->present();
      lastSignature = signature;
      mustDraw = false;
      lastChangeMs = now;
      if (!presented) markFirstFrame();
      presented = true;
    }
  }

  // The next step: at the browser's next animation frame while the picture
  // changes, else after kStillFrameMs (timers, sequences and tweens that
  // start by themselves still run, ten steps a second).
  void schedule();
  // Input, or the page shown again: the next step comes at the next animation frame.
  void wake() {
    if (!resting) return;
    emscripten_clear_timeout(restingStep);
    resting = false;
    lastChangeMs = emscripten_get_now();
    schedule();
  }
};

WebLoop* g_loop = nullptr;

EM_BOOL onAnimationFrame(double, void*) {
  g_loop->frame();
  g_loop->schedule();
  return EM_FALSE;
}

void onRestingStep(void*) {
  g_loop->resting = false;
  g_loop->frame();
  g_loop->schedule();
}

void WebLoop::schedule() {
  if (emscripten_get_now() - lastChangeMs > kStillAfterMs) {
    resting = true;
    restingStep = emscripten_set_timeout(onRestingStep, kStillFrameMs, nullptr);
  } else {
    emscripten_request_animation_frame(onAnimationFrame, nullptr);
  }
}

// Called as SDL queues each event, from the page's own event handlers.
int onEventQueued(void*, SDL_Event* ev) {
  switch (ev->type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_WINDOWEVENT:
      if (g_loop) g_loop->wake();
      break;
    default: break;
  }
  return 1;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) {
    g_loop->loseFocus();
  } else {
    g_loop->gainFocus();
    g_loop->wake();
  }
  return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void*) {
  if (type == EMSCRIPTEN_EVENT_BLUR) {
    g_loop->loseFocus();
  } else {
    g_loop->gainFocus();
    g_loop->wake();
  }
  return EM_FALSE;
}

const char* onUnload(int, const void*, void*) {
  g_loop->loseFocus();
  return nullptr;  // no "leave this page?" question
}

}  // namespace

void prepareWebScreen(Engine& engine) {
  const int w = webInnerWidth(), h = webInnerHeight();
  if (w <= 0 || h <= 0) return;
  engine.resize(w, h);
  followSafeArea(engine, w, h);
}

void followSafeArea(Engine& engine, int width, int height) {
  float in[4] = {0, 0, 0, 0};
  webSafeInsets(in);
  const float top = std::max(0.0f, in[0]), right = std::max(0.0f, in[1]), bottom = std::max(0.0f, in[2]),
              left = std::max(0.0f, in[3]);
  if (top + right + bottom + left <= 0) {
    engine.screen().resetSafeArea();
    return;
  }
  engine.screen().setSafeArea(
      Rect{left, top, std::max(1.0f, float(width) - left - right), std::max(1.0f, float(height) - top - bottom)});
}

bool runWebLoop(Engine& engine, const std::string& title) {
  // A touch is the finger only: no mouse made of it, no touch made of the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Keys the page does not need (reload, zoom) stay the browser's.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("Cannot open the canvas: ") + SDL_GetError());
    return false;
  }
  // The page's style sizes the canvas to the browser window; SDL follows it,
  // at the screen's own pixel density (the renderer scales to its output).
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 1280,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::error(std::string("Cannot open the canvas: ") + SDL_GetError());
    return false;
  }
  Renderer::Options ro;
  ro.fontsDir = engine.assets().path("fonts");
  auto renderer = Renderer::forWindow(window, engine.sprites(), ro);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return false;
  }
  engine.setAudio(openMixerAudio(engine.assets()));
  engine.setSystem(std::make_unique<WebSystemAccess>());
  engine.prefs().setSavedListener([] { webStoreChanged(); });

  g_loop = new WebLoop{engine};
  g_loop->window = window;
  g_loop->renderer = std::move(renderer);
  g_loop->lastMs = emscripten_get_now();
  g_loop->lastChangeMs = g_loop->lastMs;
  g_loop->followWindowSize();

  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onFocus);
  emscripten_set_beforeunload_callback(nullptr, onUnload);
  SDL_AddEventWatch(onEventQueued, nullptr);
  Log::info("Running in the browser");
  // The browser's own frame rate (requestAnimationFrame) while anything
  // moves; main returns at once.
  g_loop->schedule();
  return true;
}

}  // namespace plat
