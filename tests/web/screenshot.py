#!/usr/bin/python3
"""Remakes docs/web-chromium.png: the page's window in headless Chromium as it opens on the
midnight deal over the second picture, as the desktop screenshots show it; with --phone,
docs/web-phone.png: the whole screen of a phone 360 x 640 CSS pixels wide, at 3 device pixels a
CSS pixel, a touch screen, with the window fitted to it in the middle.

usage: screenshot.py [--phone] PAGE OUT.png"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, wait_picture  # noqa: E402

DAY_MS = 20446 * 86400 * 1000  # 2026-12-24, 00:00:00.000 UTC: the midnight deal


def main(page, out, phone=False):
    with Browser(width=700, height=800, touch=phone) as browser:
        if phone:
            browser.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                           {'width': 360, 'height': 640, 'deviceScaleFactor': 3, 'mobile': True})
        browser.set_clock(DAY_MS, 1)  # tick 1: Image2
        browser.driver.get('file://' + os.path.abspath(page))
        for _ in range(400):
            if browser.driver.execute_script("return document.querySelectorAll('.zv-client > button').length === 16"):
                break
            time.sleep(0.01)
        wait_picture(browser)  # the page decodes it while the window is built
        browser.driver.execute_script('document.activeElement.blur(); document.querySelector(".zv-client > button").focus();')
        browser.driver.execute_async_script(  # the fit and the paint done
            'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));')
        box = browser.driver.execute_script(
            "const r = document.querySelector('.zv-window').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];")
        browser.screenshot(out, clip=None if phone else box)


if __name__ == '__main__':
    args = sys.argv[1:]
    phone = args[:1] == ['--phone']
    if len(args) - phone != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(*args[phone:], phone=phone)
