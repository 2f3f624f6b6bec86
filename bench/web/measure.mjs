// What the web page costs the browser: headless Chromium's CPU time, all its processes together,
// over the same seconds for the page (build/web), the naive page that puts the whole canvas
// every frame, the floor page whose timer draws nothing and the least page whose timer puts one
// 32 x 32 square (what the browser's own frame costs once any pixel changes), each at 1920 x 1080
// with the default settings, in one browser; then the time from navigation to the page's first
// frame. The goal: the page above the floor at most a tenth of the naive page above it.
//
//   node bench/web/measure.mjs [SECONDS]   (scripts/measure-web.sh builds and runs it)
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, openPage } from "../../tests/web/browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const seconds = Number(process.argv[2] ?? 60);
const hertz = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// CPU seconds of a process and all its descendants now alive, by process name: the
// scheduler's nanosecond counts of every thread (/proc/PID/task/*/schedstat), or the clock
// ticks of /proc/PID/stat where the kernel keeps no scheduler statistics.
function cpuOf(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).reduce((sum, task) => {
      const ns = readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0];
      return sum + Number(ns) / 1e9;
    }, 0);
  } catch {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /, "").split(" ");
    return (+fields[11] + +fields[12]) / hertz;
  }
}

function treeCpu(root) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = readFileSync(`/proc/${name}/stat`, "utf8").replace(/^.*\) /, "").split(" ");
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const within = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === root) return true;
    return false;
  };
  let total = 0;
  for (const pid of parents.keys()) {
    if (!within(pid)) continue;
    try {
      total += cpuOf(pid);
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

const server = await serve(join(here, "../../build/web"), here);
const chromium = await launchChromium();
const browserPid = chromium.browser.process().pid;
const results = {};
try {
  const pages = [
    ["page", ""],
    ["naive", "reference.html?mode=naive"],
    ["floor", "reference.html?mode=floor"],
    ["least", "reference.html?mode=least"],
  ];
  for (const [name, path] of pages) {
    const { page, problems } = await openPage(chromium.browser, { width: 1920, height: 1080 });
    await page.goto(`${server.url}${path}`);
    await pause(2000);  // start-up, kept out of the measured run
    const before = treeCpu(browserPid);
    const started = performance.now();
    await pause(1000 * seconds);
    results[name] = (treeCpu(browserPid) - before) / ((performance.now() - started) / 1000);
    await page.close();
    if (problems.length) throw new Error(`${name}: ${problems.join("; ")}`);
  }

  // Navigation to the first frame put: the start, the module's load and one period.
  const firsts = [];
  for (let run = 0; run < 5; ++run) {
    const { page } = await openPage(chromium.browser, {
      width: 1920,
      height: 1080,
      setup: () => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...how) {
          window.mirukiwaFirstFrame ??= performance.now();
          return put.apply(this, how);
        };
      },
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.mirukiwaFirstFrame !== undefined, { polling: 10 });
    firsts.push(await page.evaluate(() => window.mirukiwaFirstFrame));
    await page.close();
  }

  const share = (cpu) => `${(100 * cpu).toFixed(2)} % of one core`;
  console.log(`== CPU time of headless Chromium, 1920 x 1080, default settings, ${seconds} s each`);
  for (const [name] of pages) console.log(`  ${name.padEnd(6)} ${share(results[name])}`);
  const above = (base) => (results.page - results[base]) / (results.naive - results[base]);
  const goal = above("floor").toFixed(3);
  console.log(`  (page - floor) / (naive - floor) = ${goal} (goal: at most 0.1)`);
  // The browser's own cost of a frame in which anything changes is the same for every page.
  console.log(`  (page - least) / (naive - least) = ${above("least").toFixed(3)}`);
  firsts.sort((a, b) => a - b);
  console.log(`== navigation to the first frame: median ${firsts[2].toFixed(0)} ms ` +
              `(${firsts.map((ms) => ms.toFixed(0)).join(", ")}; one period of 200 ms included)`);
} finally {
  await chromium.close();
  await server.close();
}
