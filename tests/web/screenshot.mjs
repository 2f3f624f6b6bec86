// A screenshot of the web page in headless Chromium after some seconds of flight, for a look
// where no display is (scripts/run-web.sh):
//   node tests/web/screenshot.mjs URL OUT.png [WIDTH HEIGHT SECONDS [LANGUAGE]]
import { launchChromium, openPage } from "./browser.mjs";

const [url, out, width = 800, height = 600, seconds = 4, language] = process.argv.slice(2);
const chromium = await launchChromium();
try {
  const { page, problems } = await openPage(chromium.browser, { width: +width, height: +height });
  if (language) {
    const cdp = await page.createCDPSession();
    const userAgent = await chromium.browser.userAgent();
    await cdp.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: language });
  }
  await page.goto(url);
  await new Promise((done) => setTimeout(done, 1000 * seconds));
  await page.screenshot({ path: out });
  for (const problem of problems) console.error(problem);
  process.exitCode = problems.length ? 1 : 0;
} finally {
  await chromium.close();
}
