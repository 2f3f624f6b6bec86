// The web page in Debian's headless Chromium, served over HTTP from build/web: its frames are
// the native core's, it puts only what a frame step changed, full screen ends as the saver
// does, a hidden page makes no frames, bad settings never throw, and a new size starts afresh.
// Every test watches the console: no error and no unhandled rejection may show.
//
//   node --test tests/web/page.test.mjs   (tests/web/run.sh builds what it needs first)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, openPage } from "./browser.mjs";

const top = join(dirname(fileURLToPath(import.meta.url)), "../..");
const reference =
  process.env.MIRUKIWA_WEB_REFERENCE ?? join(top, "build/native/tests/web/web_reference_frame");
const seed = 424242;

let server;
let chromium;
let scratch;
before(async () => {
  server = await serve(join(top, "build/web"));
  chromium = await launchChromium();
  scratch = mkdtempSync(join(tmpdir(), "mirukiwa-web-test-"));
});
after(async () => {
  await chromium?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Runs in the page before its scripts: counts the core's frame steps, and records every
// rectangle put on the canvas (with the frame it belongs to), every period the page asks its
// timer for, every wake lock it asks for, and the pointer's events in full screen.
function instrument() {
  const record = { frames: 0, puts: [], periods: [], wakeLocks: 0, pointer: [] };
  window.mirukiwaRecord = record;
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async (...how) => {
    const { module, instance } = await instantiate(...how);
    const step = instance.exports.StepFrame;
    const StepFrame = (now) => {
      record.frames += 1;
      return step(now);
    };
    return { module, instance: { exports: { ...instance.exports, StepFrame } } };
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
    record.puts.push({ frame: record.frames, x, y, w: w ?? image.width, h: h ?? image.height });
    return put.apply(this, arguments);
  };
  const every = window.setInterval;
  window.setInterval = (callback, period) => {
    record.periods.push(period);
    return every(callback, period);
  };
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (...how) => {
      record.wakeLocks += 1;
      return request(...how);
    };
  }
  for (const type of ["pointermove", "pointerdown"]) {
    const saw = (event) => {
      if (document.fullscreenElement) record.pointer.push([type, event.screenX, event.screenY]);
    };
    document.addEventListener(type, saw, true);
  }
}

// The page at `query`, once it has started: its module loaded and its panel shown.
async function open(query, { width = 320, height = 200, scale = 1, language } = {}) {
  const opened = await openPage(chromium.browser, { width, height, scale, setup: instrument });
  if (language) {
    const cdp = await opened.page.createCDPSession();
    const userAgent = await chromium.browser.userAgent();
    await cdp.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: language });
  }
  await opened.page.goto(`${server.url}${query}`);
  await opened.page.waitForFunction(() => !document.querySelector("form").hidden);
  return opened;
}

async function closeClean({ page, problems }) {
  await page.close();
  assert.deepEqual(problems, []);
}

// The test seam's held frame: the page has made `frames` frames and stopped.
async function held(page, frames) {
  const done = (n) => document.documentElement.dataset.held === String(n);
  await page.waitForFunction(done, {}, frames);
}

function readPpm(path) {
  const data = readFileSync(path);
  const header = data.subarray(0, 64).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  return { width: +header[1], height: +header[2], rgb: data.subarray(header[0].length) };
}

// The native core's frame `frames` for the seed, and the rectangles its last step changed
// (null: the whole picture).
function nativeFrame(width, height, count, frames) {
  const file = join(scratch, `frame-${width}x${height}-${count}-${frames}.ppm`);
  const out = execFileSync(reference, [width, height, count, seed, frames, file].map(String), {
    encoding: "utf8",
  });
  const lines = out.trim().split("\n").filter(Boolean);
  const damage = lines[0] === "whole" ? null : lines.map((line) => line.split(" ").map(Number));
  return { ...readPpm(file), damage };
}

async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.querySelector("canvas");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let text = "";
    for (let at = 0; at < image.data.length; at += 0x8000) {
      text += String.fromCharCode(...image.data.subarray(at, at + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(data, "base64") };
}

// How many canvas pixels differ from the native frame enlarged by `scale` (every pixel a
// scale x scale block), or the whole canvas when the sizes do not match.
function differences(canvas, native, scale) {
  if (canvas.width !== native.width * scale || canvas.height !== native.height * scale) {
    return canvas.width * canvas.height;
  }
  let differing = 0;
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const c = 4 * (y * canvas.width + x);
      const n = 3 * (Math.floor(y / scale) * native.width + Math.floor(x / scale));
      const same =
        canvas.rgba[c] === native.rgb[n] &&
        canvas.rgba[c + 1] === native.rgb[n + 1] &&
        canvas.rgba[c + 2] === native.rgb[n + 2] &&
        canvas.rgba[c + 3] === 255;
      if (!same) ++differing;
    }
  }
  return differing;
}

const frameCases = [
  { ratio: 1, scale: 1, count: 2, frames: 30 },
  { ratio: 2, scale: 2, count: 10, frames: 25 },
  { ratio: 1.5, scale: 2, count: 10, frames: 40 },
];
for (const { ratio, scale, count, frames } of frameCases) {
  const name = `frame ${frames} at device pixel ratio ${ratio} is the native core's in blocks`;
  test(`${name} of ${scale} x ${scale}`, async () => {
    const opened = await open(`?count=${count}&speed=50&test-seed=${seed}&test-frames=${frames}`, {
      width: 300,
      height: 180,
      scale: ratio,
    });
    await held(opened.page, frames);
    const canvas = await canvasPixels(opened.page);
    const style = await opened.page.evaluate(() => {
      const canvas = document.querySelector("canvas");
      return [canvas.clientWidth, canvas.clientHeight];
    });
    assert.deepEqual(style, [300, 180], "the canvas fills the window");
    assert.equal(differences(canvas, nativeFrame(300, 180, count, frames), scale), 0);
    await closeClean(opened);
  });
}

test("a frame without a colour change puts only the rectangles that its step changed", async () => {
  const width = 400;
  const height = 240;
  const scale = 2;
  // The first frame whose step changed no colour, from frame 5 on.
  let frames = 5;
  while (nativeFrame(width, height, 3, frames).damage === null) ++frames;
  const native = nativeFrame(width, height, 3, frames);
  const opened = await open(`?count=3&speed=50&test-seed=${seed}&test-frames=${frames}`, {
    width,
    height,
    scale,
  });
  await held(opened.page, frames);
  const { puts } = await opened.page.evaluate(() => window.mirukiwaRecord);
  const first = puts.filter((put) => put.frame === 1);
  assert.deepEqual(first, [{ frame: 1, x: 0, y: 0, w: width * scale, h: height * scale }]);
  const last = puts.filter((put) => put.frame === frames).map(({ x, y, w, h }) => [x, y, w, h]);
  const expected = native.damage.map(([l, t, r, b]) => [
    l * scale,
    t * scale,
    (r - l) * scale,
    (b - t) * scale,
  ]);
  assert.deepEqual(last, expected);
  const written = last.reduce((sum, [, , w, h]) => sum + w * h, 0);
  assert.ok(written > 0 && written < (width * scale * height * scale) / 10, `${written} pixels`);
  await closeClean(opened);
});

// Saver mode: each case is a sequence of input after the click that started full screen, and
// whether full screen is left.
const fullScreenCases = [
  { name: "a key ends it", input: [["key", "a"]], ends: true },
  { name: "Tab does not", input: [["key", "Tab"]], ends: false },
  { name: "a pointer event at the same spot does not", input: [["press", 0]], ends: false },
  { name: "a 1 px move does", input: [["press", 0], ["move", 1]], ends: true },
];
for (const { name, input, ends } of fullScreenCases) {
  test(`full screen: ${name}`, async () => {
    const opened = await open("");
    const { page } = opened;
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.mouse.click(280, 30);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    const shown = await page.evaluate(() => ({
      panel: getComputedStyle(document.querySelector("form")).display,
      cursor: getComputedStyle(document.querySelector("canvas")).cursor,
    }));
    assert.deepEqual(shown, { panel: "none", cursor: "none" });
    for (const [kind, offset] of input) {
      if (kind === "key") await page.keyboard.press(offset);
      if (kind === "move") await page.mouse.move(280 + offset, 30);
      if (kind === "press") await page.mouse.click(280 + offset, 30);
    }
    if (ends) {
      await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 2000 });
      const panel = await page.evaluate(
        () => getComputedStyle(document.querySelector("form")).display,
      );
      assert.notEqual(panel, "none");
    } else {
      await pause(500);
      assert.equal(await fullScreen(), true);
    }
    // The press came in full screen at the first position (a move as full screen begins, at
    // the same spot, may come before it).
    if (input.some(([kind]) => kind === "press")) {
      const pointer = await page.evaluate(() => window.mirukiwaRecord.pointer);
      assert.ok(pointer.some((seen) => seen.join() === "pointerdown,280,30"), String(pointer));
    }
    // It never asked to keep the screen on.
    assert.equal(await page.evaluate(() => window.mirukiwaRecord.wakeLocks), 0);
    await closeClean(opened);
  });
}

test("a hidden page makes no frames, and a page shown again goes on a period later", async () => {
  const period = 300;
  const opened = await open(`?speed=${period}`);
  const { page } = opened;
  const cdp = await page.createCDPSession();
  const { windowId } = await cdp.send("Browser.getWindowForTarget");
  const frames = () => page.evaluate(() => window.mirukiwaRecord.frames);
  await pause(4 * period);
  assert.ok((await frames()) >= 3);

  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "minimized" } });
  // Polled by a timer: a hidden page has no animation frames.
  await page.waitForFunction(() => document.hidden, { polling: 20 });
  const hidden = await frames();
  await pause(5000);
  assert.equal(await frames(), hidden, "frames while hidden");

  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
  await page.waitForFunction(() => !document.hidden, { polling: 20 });
  await pause(period / 3);
  assert.equal(await frames(), hidden, "a frame sooner than a period after the show");
  await pause(10 * period);
  const shown = (await frames()) - hidden;
  assert.ok(shown >= 5 && shown <= 11, `${shown} frames in 10 periods`);
  await closeClean(opened);
});

// Bad settings, from the address and from the storage: the UFO count is checked on the frame
// itself (the native core's frame of that count), the interval on the period the page asks for
// and both on the panel.
const settingCases = [
  { query: "count=abc", count: 2, speed: 200 },
  { query: "count=99&speed=-5", count: 10, speed: 50 },
  { query: "count=0&speed=1e99", count: 1, speed: 950 },
  { query: "count=%20&speed=Infinity", count: 2, speed: 950 },
  { query: "count=3.4&speed=0x100", count: 3, speed: 256 },
  { stored: "{not json", count: 2, speed: 200 },
  { stored: '{"count": 7, "speed": "300"}', count: 7, speed: 300 },
  { stored: '{"count": {}, "speed": [1000]}', count: 2, speed: 200 },
  { stored: "null", count: 2, speed: 200 },
  { stored: '"text"', count: 2, speed: 200 },
  { stored: '{"count": 7}', query: "count=4", count: 4, speed: 200 },
];
for (const { query = "", stored, count, speed } of settingCases) {
  const name = `settings: ${query || "no address values"}${stored ? `, stored ${stored}` : ""}`;
  test(name, async () => {
    const opened = await openPage(chromium.browser, { width: 200, height: 160, setup: instrument });
    const { page } = opened;
    if (stored !== undefined) {
      await page.evaluateOnNewDocument((text) => localStorage.setItem("mirukiwa", text), stored);
    }
    const frames = 3;
    await page.goto(`${server.url}?${query}&test-seed=${seed}&test-frames=${frames}`);
    await held(page, frames);
    const panel = await page.evaluate(() => {
      const { count, speed } = document.querySelector("form").elements;
      return [Number(count.value), Number(speed.value)];
    });
    assert.deepEqual(panel, [count, speed]);
    assert.deepEqual(await page.evaluate(() => window.mirukiwaRecord.periods), [speed]);
    assert.equal(differences(await canvasPixels(page), nativeFrame(200, 160, count, frames), 1), 0);
    await closeClean(opened);
  });
}

test("the panel stores what it sets, in the limits, and shows the dialog's texts", async () => {
  const opened = await open("", { language: "ja-JP,ja" });
  const { page } = opened;
  const texts = await page.evaluate(() =>
    [...document.querySelectorAll("[data-text]")].map((element) => element.textContent),
  );
  assert.deepEqual(texts, [
    "UFOの数と表示速度の設定",
    "UFO の数",
    "台",
    "描画速度",
    "ミリ秒",
    "設　定",
    "キャンセル",
  ]);
  const limits = await page.evaluate(() =>
    ["count", "speed"].map((name) => {
      const { min, max, step } = document.querySelector("form").elements[name];
      return [min, max, step].map(Number);
    }),
  );
  assert.deepEqual(limits, [
    [1, 10, 1],
    [50, 950, 50],
  ]);
  const type = async (name, text) => {
    await page.click(`input[name=${name}]`, { count: 3 });
    await page.keyboard.type(text);
  };
  await type("count", "99");
  await type("speed", "75");
  await page.click("button[type=submit]");
  await page.waitForFunction(() => window.mirukiwaRecord.periods.at(-1) === 75);
  const stored = await page.evaluate(() => localStorage.getItem("mirukiwa"));
  assert.equal(stored, '{"count":10,"speed":75}');
  // Cancel shows again the values in use.
  await type("count", "4");
  await page.click("button[type=reset]");
  await page.reload();
  await page.waitForFunction(() => !document.querySelector("form").hidden);
  const values = await page.evaluate(() => {
    const { count, speed } = document.querySelector("form").elements;
    return [count.value, speed.value];
  });
  assert.deepEqual(values, ["10", "75"]);
  await closeClean(opened);

  const english = await open("", { language: "en-GB,en" });
  assert.equal(await english.page.evaluate(() => document.querySelector("form p").textContent),
               "Number of UFOs and drawing speed");
  await closeClean(english);
});

// A new size, and a new size at a new pixel ratio: the page starts afresh in the new field at
// the new scale, frame 1 again. (The browser's emulation of a new ratio alone tells the page
// nothing, neither a resize nor a change of its resolution query.)
const restartCases = [
  { name: "a new window size", width: 280, height: 200, ratio: 1, scale: 1 },
  { name: "a new window size at a new pixel ratio", width: 260, height: 150, ratio: 2, scale: 2 },
];
for (const { name, width, height, ratio, scale } of restartCases) {
  test(`${name} starts afresh in the new field`, async () => {
    const frames = 6;
    const opened = await open(`?count=4&speed=50&test-seed=${seed}&test-frames=${frames}`, {
      width: 240,
      height: 160,
    });
    const { page } = opened;
    await held(page, frames);
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    const started = (w) => document.querySelector("canvas").width === w;
    await page.waitForFunction(started, {}, width * scale);
    await held(page, frames);
    const native = nativeFrame(width, height, 4, frames);
    assert.equal(differences(await canvasPixels(page), native, scale), 0);
    await closeClean(opened);
  });
}
