// Drives Debian's chromium (headless) through Debian's chromedriver, both by
// path: nothing is fetched at run time.
//
//   node browse.mjs download URL DIR            opens URL, clicks the archive's
//                                               link, waits for the file in DIR,
//                                               prints its name
//   node browse.mjs restore URL FILE TEXT       opens URL, uploads FILE through
//                                               the form, then reloads the page
//                                               until it shows TEXT; prints the
//                                               page's text
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Builder, By } from 'selenium-webdriver';
import chrome from 'selenium-webdriver/chrome.js';

const CHROMIUM = process.env.VQ_CHROMIUM || '/usr/bin/chromium';
const CHROMEDRIVER = process.env.VQ_CHROMEDRIVER || '/usr/bin/chromedriver';
const TIMEOUT_MS = 90000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function browser(downloadDir) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vq-chromium-'));
  const options = new chrome.Options()
    .setChromeBinaryPath(CHROMIUM)
    .addArguments('--headless=new', '--disable-gpu', '--disable-dev-shm-usage', `--user-data-dir=${profile}`,
                  '--no-first-run', '--no-default-browser-check', '--disable-extensions',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-features=OptimizationHints,MediaRouter,Translate');
  if (process.getuid && process.getuid() === 0)
    options.addArguments('--no-sandbox');   // chromium refuses to run its sandbox as root
  if (downloadDir)
    options.setUserPreferences({
      'download.default_directory': downloadDir,
      'download.prompt_for_download': false,
      'safebrowsing.enabled': false,
    });
  const service = new chrome.ServiceBuilder(CHROMEDRIVER);
  const driver = await new Builder().forBrowser('chrome').setChromeOptions(options).setChromeService(service).build();
  return { driver, profile };
}

async function download(url, dir) {
  const { driver, profile } = await browser(dir);
  try {
    await driver.get(url);
    const link = await driver.findElement(By.css('a'));
    await link.click();
    const end = Date.now() + TIMEOUT_MS;
    // The browser may put the final name down empty before its partial file
    // appears: a download is done once it has bytes, nothing is pending, and
    // its size held since the last look.
    let lastSize = -1;
    while (Date.now() < end) {
      const names = fs.readdirSync(dir);
      const done = names.filter((f) => !f.endsWith('.crdownload') && !f.startsWith('.'));
      const pending = names.filter((f) => f.endsWith('.crdownload'));
      const size = done.length > 0 ? fs.statSync(path.join(dir, done[0])).size : -1;
      if (done.length > 0 && pending.length === 0 && size > 0 && size === lastSize) {
        console.log(done[0]);
        return 0;
      }
      lastSize = pending.length === 0 ? size : -1;
      await sleep(200);
    }
    console.error('no download arrived');
    return 1;
  } finally {
    await driver.quit();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function restore(url, file, text) {
  const { driver, profile } = await browser(null);
  try {
    await driver.get(url);
    await driver.findElement(By.id('file')).sendKeys(file);
    await driver.findElement(By.id('button')).click();
    const end = Date.now() + TIMEOUT_MS;
    let body = '';
    while (Date.now() < end) {
      await sleep(300);
      await driver.get(url);   // a fresh GET, never the POST again
      body = await driver.findElement(By.css('body')).getText();
      if (body.includes(text)) {
        console.log(body);
        return 0;
      }
    }
    console.error(`the page never showed the text; last: ${body}`);
    return 1;
  } finally {
    await driver.quit();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const [mode, ...args] = process.argv.slice(2);
let code = 2;
try {
  if (mode === 'download')
    code = await download(args[0], args[1]);
  else if (mode === 'restore')
    code = await restore(args[0], args[1], args[2]);
  else
    console.error('usage: browse.mjs download URL DIR | restore URL FILE TEXT');
} catch (e) {
  console.error(String(e && e.stack || e));
  code = 1;
}
process.exit(code);
