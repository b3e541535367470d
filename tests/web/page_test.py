"""The page in headless Chromium: the converter as the window has it, the
batch panel against quelt-convert byte for byte, from a file and from a
static server, with the network off, on a phone's screen, by keyboard.

QUELT_PAGE_DIR names the built page, QUELT_CONVERT the native
quelt-convert, QUELT_SCREENSHOT_DIR where the screenshots go."""

import base64
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, file_url  # noqa: E402
import readings  # noqa: E402

PAGE_DIR = os.environ["QUELT_PAGE_DIR"]
CONVERT = os.environ["QUELT_CONVERT"]
SCREENSHOT_DIR = os.environ.get("QUELT_SCREENSHOT_DIR", "")
# Schemes that never leave the machine.
LOCAL_SCHEMES = ("file:", "blob:", "data:")
NOT_A_NUMBER = "请输入一个数字。"
# The batch panel's option sets, with quelt-convert's arguments for each:
# the window's sensor; the 2008 curve for a Pt1000 on two wires with a
# tolerance band and five decimals; a certificate's coefficients for a
# Pt500 on a column of a CSV file with a header.
OPTION_SETS = [
    {
        "name": "window",
        "fields": {},
        "arguments": ["to-temperature"],
        "input": lambda: readings.line_input(1, 100000, 10.0, 400.0),
    },
    {
        "name": "pt1000",
        "fields": {
            "batch-direction": "1",
            "batch-standard": "1",
            "batch-r0": "1000",
            "batch-lead": "0.25",
            "batch-tolerance": "1",
            "batch-element": "1",
            "batch-decimals": "5",
        },
        "arguments": [
            "--standard", "2008", "--r0", "1000", "--lead", "0.25", "--tolerance", "A", "--element", "film",
            "--decimals", "5", "to-resistance",
        ],
        "input": lambda: readings.line_input(2, 100000, -50.0, 320.0),
    },
    {
        "name": "certificate",
        "fields": {
            "batch-standard": "2",
            "batch-a": "3.9085e-3",
            "batch-b": "-5.78e-7",
            "batch-c": "-4.2e-12",
            "batch-r0": "500",
            "batch-tolerance": "2",
            "batch-decimals": "3",
            "mode-column": True,
            "batch-column": "2",
            "batch-delimiter": "59",
            "batch-header": True,
        },
        "arguments": [
            "--coefficients", "3.9085e-3,-5.78e-7,-4.2e-12", "--r0", "500", "--tolerance", "B", "--element", "wire",
            "--decimals", "3", "--column", "2", "--delimiter", ";", "--header", "to-temperature",
        ],
        "input": lambda: readings.column_input(3, 100000, 50.0, 2000.0, ";"),
    },
]


def run_convert(arguments, data):
    return subprocess.run([CONVERT, "--threads", "1", *arguments], input=data, capture_output=True, check=False)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.driver = cls.browser.driver
        cls.driver.get("about:blank")
        cls.browser.requested_urls()
        cls.scratch = tempfile.TemporaryDirectory(prefix="quelt-page-test-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.scratch.cleanup()

    def setUp(self):
        self.load(file_url(os.path.join(PAGE_DIR, "index.html")))

    def tearDown(self):
        urls = self.browser.requested_urls()
        self.assertEqual(self.browser.console_errors(), [])
        if not self.id().endswith("test_works_from_a_static_server"):
            self.assertEqual([url for url in urls if not url.startswith(LOCAL_SCHEMES)], [])

    def load(self, url):
        self.driver.get(url)
        WebDriverWait(self.driver, 20).until(lambda driver: driver.find_element(By.ID, "batch-convert").is_enabled())

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def value(self, id):
        return self.element(id).get_property("value")

    def type_into(self, id, text):
        box = self.element(id)
        box.clear()
        box.send_keys(text)

    def message_shown(self):
        return self.driver.execute_script("return document.getElementById('message-box').open")

    def screenshot(self, name, full_page=True, clip_id=None):
        """The page, or the element clip_id, as a PNG in SCREENSHOT_DIR."""
        if not SCREENSHOT_DIR:
            return
        os.makedirs(SCREENSHOT_DIR, exist_ok=True)
        arguments = {"format": "png", "captureBeyondViewport": full_page}
        if clip_id is not None:
            box = self.driver.execute_script(
                "const box = document.getElementById(arguments[0]).getBoundingClientRect();"
                "return [box.x + scrollX, box.y + scrollY, box.width, box.height]",
                clip_id,
            )
            arguments["clip"] = dict(zip(["x", "y", "width", "height"], box), scale=1)
        shot = self.browser.cdp("Page.captureScreenshot", arguments)
        with open(os.path.join(SCREENSHOT_DIR, name), "wb") as file:
            file.write(base64.b64decode(shot["data"]))

    def set_batch_fields(self, fields):
        for id, value in fields.items():
            if id == "mode-column":
                self.driver.find_element(By.CSS_SELECTOR, 'input[name="batch-mode"][value="column"]').click()
            elif isinstance(value, bool):
                if self.element(id).is_selected() != value:
                    self.element(id).click()
            elif self.element(id).tag_name == "select":
                Select(self.element(id)).select_by_value(value)
            else:
                self.type_into(id, value)

    def convert_batch(self, data=None, text=None):
        """Converts a file of data, or pasted text; the page's output bytes."""
        if data is not None:
            path = os.path.join(self.scratch.name, "readings.csv")
            with open(path, "wb") as file:
                file.write(data)
            self.element("batch-file").send_keys(path)
        else:
            self.driver.execute_script(
                "const box = document.getElementById('batch-input');"
                "box.value = arguments[0]; box.dispatchEvent(new Event('input', {bubbles: true}));",
                text,
            )
        self.element("batch-convert").click()
        WebDriverWait(self.driver, 120).until(
            lambda driver: self.element("batch").get_attribute("data-state") in ("done", "idle")
        )
        self.assertEqual(self.element("batch").get_attribute("data-state"), "done", self.value_of_status())
        encoded = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(document.getElementById('batch-download').href).then((response) => response.blob())"
            ".then((blob) => { const reader = new FileReader();"
            " reader.onload = () => done(reader.result.split(',')[1] ?? ''); reader.readAsDataURL(blob); });"
        )
        return base64.b64decode(encoded)

    def value_of_status(self):
        return self.element("batch-status").text

    def test_shows_the_window_texts(self):
        self.assertEqual(self.driver.title, "quelt")
        texts = self.driver.execute_script(
            "return [...document.querySelectorAll('#converter .range, #converter label, #converter .unit,"
            " #converter button')].map((node) => node.textContent)"
        )
        self.assertEqual(
            texts,
            ["温度范围：-200℃~850℃", "电阻范围：18.49Ω~390.26Ω", "电阻值:", "Ω", "复制", "电阻->温度",
             "温度:", "℃", "复制", "温度->电阻"],
        )
        self.assertEqual((self.value("resistance"), self.value("temperature")), ("100", "0"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "resistance")
        self.assertIn("quelt 1.0.0.1 版", self.element("about").text)

    def test_converts_as_the_window(self):
        steps = [
            ("resistance", "150", "to-temperature", "temperature", "130.47"),
            ("temperature", "25", "to-resistance", "resistance", "109.73"),
            ("resistance", "18.49", "to-temperature", "temperature", "-200.00"),
            ("temperature", "850", "to-resistance", "resistance", "390.26"),
            # Outside the table the other box shows its value again.
            ("temperature", "12.3", None, None, None),
            ("resistance", "390.26", "to-temperature", "temperature", "12.30"),
            ("temperature", "900", "to-resistance", "resistance", "390.26"),
            ("resistance", "１００．２", "to-temperature", "temperature", "0.51"),
            ("resistance", " 100 ", "to-temperature", "temperature", "0.00"),
        ]
        for box, text, button, target, expected in steps:
            self.type_into(box, text)
            if button is None:
                continue
            self.element(button).click()
            self.assertEqual(self.value(target), expected, (box, text))
            # The box typed in keeps its text exactly as typed.
            self.assertEqual(self.value(box), text)

    def test_enter_converts_the_focused_box(self):
        self.type_into("resistance", "150")
        self.element("resistance").send_keys(Keys.ENTER)
        self.assertEqual(self.value("temperature"), "130.47")
        self.type_into("temperature", "25")
        self.element("temperature").send_keys(Keys.ENTER)
        self.assertEqual(self.value("resistance"), "109.73")
        # The buttons by keyboard: Tab to them, then Space or Enter.
        self.type_into("resistance", "138.5")
        self.element("resistance").send_keys(Keys.TAB)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "copy-resistance")
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.driver.switch_to.active_element.send_keys(Keys.SPACE)
        self.assertEqual(self.value("temperature"), "100.00")

    def test_a_box_that_is_not_a_number(self):
        self.type_into("temperature", "12")
        self.type_into("resistance", "abc")
        self.element("to-temperature").click()
        self.assertTrue(self.message_shown())
        self.assertEqual(self.element("message-caption").text, "quelt")
        self.assertEqual(self.element("message-text").text, NOT_A_NUMBER)
        self.assertEqual(self.driver.switch_to.active_element.text, "确定")
        self.screenshot("message.png", full_page=False)
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertFalse(self.message_shown())
        # Nothing converted; the box has the focus, its text selected.
        self.assertEqual((self.value("resistance"), self.value("temperature")), ("abc", "12"))
        selection = self.driver.execute_script(
            "const box = document.activeElement; return [box.id, box.selectionStart, box.selectionEnd]"
        )
        self.assertEqual(selection, ["resistance", 0, 3])
        # The exchange stops at the first box that holds no number.
        self.type_into("resistance", "150")
        self.type_into("temperature", "")
        self.element("to-resistance").click()
        self.assertTrue(self.message_shown())
        self.element("message-box").find_element(By.TAG_NAME, "button").click()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "temperature")
        self.assertEqual(self.value("resistance"), "150")

    def test_copy_gives_the_box_text(self):
        self.browser.cdp("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        read_clipboard = (
            "const done = arguments[arguments.length - 1];"
            "navigator.clipboard.readText().then(done, (error) => done('failed: ' + error))"
        )
        self.type_into("resistance", "150")
        self.element("to-temperature").click()
        self.element("copy-temperature").click()
        self.assertEqual(self.driver.execute_async_script(read_clipboard), "130.47")
        self.type_into("resistance", " 100.5 ")
        self.element("copy-resistance").click()
        self.assertEqual(self.driver.execute_async_script(read_clipboard), " 100.5 ")
        # Text that is not a number is reported, and copied all the same.
        self.type_into("resistance", "电阻 abc")
        self.element("copy-resistance").click()
        self.assertTrue(self.message_shown())
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(self.driver.execute_async_script(read_clipboard), "电阻 abc")

    def test_batch_gives_quelt_convert_bytes(self):
        for options in OPTION_SETS:
            with self.subTest(options["name"]):
                self.setUp()
                data = options["input"]()
                expected = run_convert(options["arguments"], data)
                self.assertEqual(expected.returncode, 1, expected.stderr[-500:])
                self.set_batch_fields(options["fields"])
                self.assertEqual(
                    self.element("batch-command").text.split(" < ")[0],
                    " ".join(["quelt-convert", *options["arguments"]]).replace("; ", "';' "),
                )
                output = self.convert_batch(data=data)
                self.assertEqual(output, expected.stdout)
                # The failed lines are marked with quelt-convert's reasons.
                messages = expected.stderr.decode("utf-8").splitlines()
                self.assertIn(f"其中 {len(messages)} 行未能换算", self.value_of_status())
                self.element("batch-failures-only").click()
                rows = self.driver.execute_script(
                    "return [...document.querySelectorAll('#batch-table tbody tr')].map((row) =>"
                    " [row.cells[0].textContent, row.cells[row.cells.length - 1].title])"
                )
                shown = [f"quelt-convert: line {number}: " for number, _ in rows]
                self.assertEqual(len(rows), min(len(messages), 1000))
                for row, prefix, message in zip(rows, shown, messages):
                    self.assertTrue(message.startswith(prefix) and message.endswith(": " + row[1]), (row, message))
                if options["name"] == "pt1000":
                    self.element("batch-failures-only").click()
                    self.screenshot("page.png")
                    self.screenshot("batch.png", clip_id="batch")

    def test_batch_file_of_several_pieces(self):
        # The worker reads 8 MiB at a time: about 20 MiB of lines, cut at
        # the pieces wherever their bytes fall, the last without a line end.
        block = readings.line_input(4, 100000, 10.0, 400.0) + b"\n"
        data = block * (20 * 2**20 // len(block))
        data = data[:-1]
        expected = run_convert(["to-temperature"], data)
        self.assertEqual(self.convert_batch(data=data), expected.stdout)

    def test_batch_pasted_text_and_empty_input(self):
        text = "100\n150\n18.48\nabc\n１５０\r\n390.25"
        expected = run_convert(["to-temperature"], text.encode("utf-8"))
        self.assertEqual(self.convert_batch(text=text), expected.stdout)
        self.assertEqual(self.convert_batch(text=""), b"")
        self.assertIn("已换算 0 行", self.value_of_status())

    def test_batch_options_that_cannot_convert(self):
        cases = [
            ({"batch-r0": "0"}, "batch-r0"),
            ({"batch-r0": "abc"}, "batch-r0"),
            ({"batch-lead": "-1"}, "batch-lead"),
            ({"batch-standard": "2", "batch-b": "x"}, "batch-b"),
            # A curve that falls somewhere between -200 and 850 degrees.
            ({"batch-standard": "2", "batch-a": "1e-3", "batch-b": "-1e-5", "batch-c": "0"}, "batch-a"),
            ({"mode-column": True, "batch-column": "0"}, "batch-column"),
        ]
        for fields, faulty in cases:
            with self.subTest(fields):
                self.setUp()
                self.set_batch_fields(fields)
                self.element("batch-convert").click()
                WebDriverWait(self.driver, 20).until(
                    lambda driver: driver.switch_to.active_element.get_attribute("id") == faulty
                )
                self.assertNotEqual(self.value_of_status(), "")
                self.assertNotEqual(self.element("batch").get_attribute("data-state"), "done")

    def test_works_with_the_network_off(self):
        self.browser.cdp("Network.enable")
        self.browser.cdp(
            "Network.emulateNetworkConditions",
            {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1},
        )
        try:
            self.setUp()
            self.type_into("resistance", "150")
            self.element("to-temperature").click()
            self.assertEqual(self.value("temperature"), "130.47")
            self.assertEqual(self.convert_batch(text="150\n138.5"), b"130.47\n100.00\n")
        finally:
            self.browser.cdp(
                "Network.emulateNetworkConditions",
                {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1},
            )

    def test_works_from_a_static_server(self):
        handler = functools.partial(QuietHandler, directory=PAGE_DIR)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            origin = f"http://127.0.0.1:{server.server_address[1]}/"
            self.browser.requested_urls()
            self.load(origin + "index.html")
            self.type_into("temperature", "25")
            self.element("to-resistance").click()
            self.assertEqual(self.value("resistance"), "109.73")
            self.assertEqual(self.convert_batch(text="150\n138.5"), b"130.47\n100.00\n")
            urls = self.browser.requested_urls()
            self.assertEqual([url for url in urls if not url.startswith((origin, "blob:"))], [])
            self.assertIn(origin + "quelt_module.js", urls)
        finally:
            server.shutdown()
            server.server_close()

    def test_fits_a_phone_and_labels_every_control(self):
        self.browser.cdp(
            "Emulation.setDeviceMetricsOverride", {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True}
        )
        try:
            self.setUp()
            self.convert_batch(text="150\nabc\n25")
            width = self.driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
            self.assertLessEqual(width[0], width[1])
            self.screenshot("phone.png")
        finally:
            self.browser.cdp("Emulation.clearDeviceMetricsOverride")
        unlabelled = self.driver.execute_script(
            "return [...document.querySelectorAll('input, select, textarea, button')].filter((control) =>"
            " !(control.labels?.length || control.getAttribute('aria-label') || control.textContent.trim()))"
            ".map((control) => control.id || control.outerHTML)"
        )
        self.assertEqual(unlabelled, [])


if __name__ == "__main__":
    if not os.access(CONVERT, os.X_OK):
        sys.exit(f"no native quelt-convert at {CONVERT}: build the default preset first")
    unittest.main(verbosity=2)
