// Mirukiwa's web front end, shaped as the other front ends are: start on the window's size (and
// again on every new size), one timer tick that steps the core and puts the rectangles it
// changed, the input that starts and ends the saver mode, and stop while the page is hidden.
// The core (mirukiwa.wasm) owns the flock and both pictures; this module only brings the
// canvas's pixels to the screen.

// The settings panel's texts: the Windows dialog's own in Japanese, and English.
const texts = {
  ja: {
    caption: "UFOの数と表示速度の設定",
    count: "UFO の数",
    countUnit: "台",
    speed: "描画速度",
    speedUnit: "ミリ秒",
    set: "設　定",
    cancel: "キャンセル",
  },
  en: {
    caption: "Number of UFOs and drawing speed",
    count: "UFOs",
    countUnit: "",
    speed: "Drawing speed",
    speedUnit: "ms",
    set: "Set",
    cancel: "Cancel",
  },
};

const storageKey = "mirukiwa";
const canvas = document.querySelector("canvas");
const context = canvas.getContext("2d", { alpha: false });
const form = document.querySelector("form");

const { instance } = await WebAssembly.instantiate(
  await (await fetch(new URL("mirukiwa.wasm", import.meta.url))).arrayBuffer(),
);
const core = instance.exports;
// Static constructors run here, before any other call.
core._initialize();

// Each setting as [default, minimum, maximum, step], from the core's settings table.
const table = new Int32Array(core.memory.buffer, core.Settings(), 8);
const limits = { count: table.slice(0, 4), speed: table.slice(4, 8) };

// A setting's value from whatever a URL, the panel or the storage holds: outside the range the
// nearest limit, and the default for anything that is no number.
function settingValue(raw, [defaultValue, minimum, maximum]) {
  const text = typeof raw === "number" ? String(raw) : typeof raw === "string" ? raw.trim() : "";
  const number = text === "" ? NaN : Number(text);
  if (Number.isNaN(number)) return defaultValue;
  return Math.min(maximum, Math.max(minimum, Math.round(number)));
}

function storedSettings() {
  try {
    const stored = JSON.parse(localStorage.getItem(storageKey));
    return stored !== null && typeof stored === "object" ? stored : {};
  } catch {
    // Not JSON, or no storage at all (a browser's privacy setting).
    return {};
  }
}

// The address's parameters come first, so that a link shows what it says; the stored values
// after them.
const query = new URLSearchParams(location.search);
const settings = {};
const stored = storedSettings();
for (const name of ["count", "speed"]) {
  settings[name] = settingValue(query.has(name) ? query.get(name) : stored[name], limits[name]);
}

// The tests' seam, as the Linux programs' --test-seed and --test-frames: a fixed seed, frame k
// composed at "time" seed + k, and a picture that holds still after that many frames.
const testSeed = query.has("test-seed") ? Number(query.get("test-seed")) >>> 0 : null;
const holdAfter = query.has("test-frames") ? Math.max(0, Number(query.get("test-frames")) | 0) : 0;
const dayTime = () => Date.now() % 86400000;
const seed = testSeed === null ? dayTime : () => testSeed;
const clock = testSeed === null ? dayTime : (frame) => (testSeed + frame) >>> 0;

let image = null;
let frames = 0;
let timer = 0;
let ratio = null;

// A fresh start in a field of the window's CSS size: every pixel of the flock is a block of the
// whole device-pixel ratio (1.5 gives 2), and the canvas holds exactly those device pixels.
function start() {
  const width = Math.max(1, innerWidth);
  const height = Math.max(1, innerHeight);
  const scale = Math.max(1, Math.round(devicePixelRatio));
  canvas.width = width * scale;
  canvas.height = height * scale;
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  // The memory may have grown, so the view is made after the start.
  const pixels = core.StartFlock(width, height, scale, settings.count, seed());
  const bytes = new Uint8ClampedArray(core.memory.buffer, pixels, canvas.width * canvas.height * 4);
  image = new ImageData(bytes, canvas.width, canvas.height);
  frames = 0;
  delete document.documentElement.dataset.held;
  // A new pixel ratio (another screen, a zoom) with no new size starts afresh as well.
  ratio?.removeEventListener("change", start);
  ratio = matchMedia(`(resolution: ${devicePixelRatio}dppx)`);
  ratio.addEventListener("change", start);
  run();
}

function tick() {
  frames += 1;
  const count = core.StepFrame(clock(frames));
  const damage = new Int32Array(core.memory.buffer, core.Damage(), 4 * count);
  for (let k = 0; k < 4 * count; k += 4) {
    const [left, top, right, bottom] = damage.subarray(k, k + 4);
    context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  }
  if (holdAfter && frames >= holdAfter) {
    stop();
    document.documentElement.dataset.held = String(frames);
  }
}

// The next frame comes one period after this call, and none while the page is hidden: a page
// shown again goes on a period later, without the frames it missed.
function run() {
  stop();
  if (document.hidden || (holdAfter && frames >= holdAfter)) return;
  timer = setInterval(tick, settings.speed);
}

function stop() {
  clearInterval(timer);
  timer = 0;
}

// Saver mode: full screen with no cursor and no panel, until a key or the pointer ends it. It
// holds no wake lock: the display may still sleep.
function enterSaver() {
  if (document.fullscreenElement) return;
  // Every saver mode sees its own first position; the first may come before the page hears
  // that full screen has begun.
  core.MouseMovedAway(-1, -1);
  // Refused without a user's gesture or where full screen is not allowed: the page stays.
  document.documentElement.requestFullscreen().catch(() => {});
}

function leaveSaver() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

canvas.addEventListener("click", enterSaver);
document.addEventListener("keydown", (event) => {
  if (document.fullscreenElement) {
    if (event.key !== "Tab") leaveSaver();
  } else if (!form.contains(event.target) && !event.repeat && event.key !== "Tab" &&
             event.key !== "Escape") {
    enterSaver();
  }
});
// Every pointer event says where the pointer is, a press too. Screen coordinates: entering full
// screen moves the page's own origin, not the pointer.
function pointerSeen(event) {
  if (!document.fullscreenElement) return;
  if (core.MouseMovedAway(Math.round(event.screenX), Math.round(event.screenY))) leaveSaver();
}
document.addEventListener("pointermove", pointerSeen);
document.addEventListener("pointerdown", pointerSeen);
document.addEventListener("visibilitychange", run);
addEventListener("resize", start);

// The panel: the dialog's two fields with its limits and steps; set stores both and starts
// afresh with them, cancel shows again the values in use.
const language = navigator.language.toLowerCase().startsWith("ja") ? "ja" : "en";
document.documentElement.lang = language;
for (const element of form.querySelectorAll("[data-text]")) {
  element.textContent = texts[language][element.dataset.text];
}
for (const [name, [, minimum, maximum, step]] of Object.entries(limits)) {
  Object.assign(form.elements[name], { min: minimum, max: maximum, step });
}
function showSettings() {
  form.elements.count.value = settings.count;
  form.elements.speed.value = settings.speed;
}
form.addEventListener("submit", (event) => {
  event.preventDefault();
  for (const name of ["count", "speed"]) {
    settings[name] = settingValue(form.elements[name].value, limits[name]);
    if (query.has(name)) query.set(name, settings[name]);
  }
  try {
    const { count, speed } = settings;
    localStorage.setItem(storageKey, JSON.stringify({ count, speed }));
  } catch {
    // No storage: the values hold until the page is left.
  }
  // As text: URLSearchParams has no size in browsers older than 2023.
  const search = query.toString();
  history.replaceState(null, "", search ? `?${search}` : location.pathname);
  showSettings();
  start();
});
form.addEventListener("reset", (event) => {
  event.preventDefault();
  showSettings();
});
showSettings();
form.hidden = false;
start();
