// Debian's Chromium, headless, as the web page's tests and its measurement drive it through
// puppeteer-core: found on PATH (the headless shell first) or through MIRUKIWA_CHROMIUM, started
// with a fresh profile, and pages opened on it with their console watched.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

export function findChromium() {
  if (process.env.MIRUKIWA_CHROMIUM) return process.env.MIRUKIWA_CHROMIUM;
  for (const name of ["chromium-headless-shell", "chromium"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // Not on PATH: the next one.
    }
  }
  throw new Error("no Chromium on PATH (scripts/setup.sh installs it) nor MIRUKIWA_CHROMIUM");
}

// A browser on a profile of its own, removed again by close().
export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), "mirukiwa-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  // Its sandbox needs user namespaces that root is not given them for.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: "shell",
    args,
    // The page is given its size per test.
    defaultViewport: null,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new page whose console errors, uncaught exceptions and unhandled rejections are collected in
// `problems`, with `setup` run in it before any of its own scripts.
export async function openPage(browser, { width, height, scale = 1, setup } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  if (setup) await page.evaluateOnNewDocument(setup);
  return { page, problems };
}
