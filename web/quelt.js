// The page: the converter as the window has it, and the batch panel, whose
// conversions run in a worker. Every number is read, converted and written
// by the WebAssembly module.
"use strict";

// The converter's values before the first conversion: 100 Ω is the table's
// resistance at 0 °C.
const kInitialResistance = 100.0;
const kInitialTemperature = 0.0;
// The fields of a certificate's coefficients A, B and C.
const kCoefficientIds = ["batch-a", "batch-b", "batch-c"];
// How the batch panel words why its options cannot convert, by the
// module's fault number.
const kOptionFaults = {
  1: ["batch-r0", "R0 须为大于 0 的电阻（Ω），且不能小到无法换算。"],
  2: ["batch-a", "系数 A、B、C 须为三个数，且曲线须在 -200℃ 到 850℃ 之间处处上升并为正。"],
  3: ["batch-lead", "引线电阻须为不小于 0 的电阻（Ω）。"],
  4: ["batch-decimals", "小数位数须为 0 到 9。"],
  5: ["batch-column", "列号须为从 1 起的整数。"],
  6: ["batch-delimiter", "分隔符不能是换行或引号。"],
};
// quelt-convert's reasons for a value that did not convert, in Chinese;
// a reason not listed is shown as it is.
const kReasons = new Map([
  ["not a number", "不是数字"],
  ["the result is too large to be a finite number", "结果太大，不是有限的数"],
  ["outside the table: resistance below 18.49 or from 390.26 ohms up", "超出分度表：电阻低于 18.49Ω 或不低于 390.26Ω"],
  ["outside the table: temperature below -200 or above 850 degrees", "超出分度表：温度低于 -200℃ 或高于 850℃"],
  ["outside the sensor's range of resistances", "超出传感器的电阻范围"],
  ["outside the curve: temperature below -200 or above 850 degrees", "超出曲线：温度低于 -200℃ 或高于 850℃"],
  ["the line has no such field", "该行没有这一列"],
  ["the field's quote is not closed", "该字段的引号没有闭合"],
]);
const kToleranceReason = /^outside the range of class (AA|A|B|C) for a (wire-wound|film) element, (-?\d+) to (-?\d+) degrees$/;
const kElementNames = { "wire-wound": "绕线元件", film: "薄膜元件" };

const page = {
  core: null,
  module: null,
  workerSource: null,
  worker: null,
  resistance: kInitialResistance,
  temperature: kInitialTemperature,
  downloadUrl: null,
  results: null,
  started: 0,
};

function element(id) {
  return document.getElementById(id);
}

// --- The converter -------------------------------------------------------

// Shows the message about a box that holds no number; afterwards the box
// has the focus with its text selected.
function warnAndFocus(box) {
  const messageBox = element("message-box");
  messageBox.addEventListener(
    "close",
    () => {
      box.focus();
      box.select();
    },
    { once: true },
  );
  messageBox.showModal();
}

// Reads both boxes into the values, the resistance first; stops at a box
// that holds no number, after telling the user.
function updateData() {
  const boxes = [
    [element("resistance"), (value) => (page.resistance = value)],
    [element("temperature"), (value) => (page.temperature = value)],
  ];
  for (const [box, keep] of boxes) {
    const value = page.core.parseNumber(box.value);
    if (value === null) {
      warnAndFocus(box);
      return false;
    }
    keep(value);
  }
  return true;
}

function onToTemperature() {
  // A box that holds no number converts nothing: the other box would show
  // a result for a value that is not on screen.
  if (!updateData()) {
    return;
  }
  page.temperature = page.core.resistanceToTemperature(page.resistance, page.temperature);
  element("temperature").value = page.core.formatTwoDecimals(page.temperature);
}

function onToResistance() {
  if (!updateData()) {
    return;
  }
  // Outside the table there is no resistance: the box shows the one before
  // again.
  const resistance = page.core.temperatureToResistance(page.temperature);
  if (!Number.isNaN(resistance)) {
    page.resistance = resistance;
  }
  element("resistance").value = page.core.formatTwoDecimals(page.resistance);
}

// The Clipboard API where the page is a secure context (a file, https,
// localhost); elsewhere the copy command on a selection of the text.
async function copyText(text) {
  if (navigator.clipboard && window.isSecureContext) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // The copy command below may still be allowed.
    }
  }
  const focused = document.activeElement;
  const source = document.createElement("textarea");
  source.value = text;
  source.readOnly = true;
  source.className = "copy-source";
  document.body.append(source);
  source.select();
  let copied = false;
  try {
    copied = document.execCommand("copy");
  } catch {
    copied = false;
  }
  source.remove();
  focused?.focus();
  return copied;
}

// Copies the box's text exactly as it stands. As in the window, the boxes
// are read too, and one that holds no number is reported; the copy is made
// first, while the press still allows it.
function onCopy(box, what) {
  const copying = copyText(box.value);
  updateData();
  copying.then((copied) => {
    element("converter-status").textContent = copied ? `已复制${what}。` : "无法写入剪贴板。";
  });
}

function startConverter() {
  const resistanceBox = element("resistance");
  const temperatureBox = element("temperature");
  resistanceBox.value = page.core.formatShortest(page.resistance);
  temperatureBox.value = page.core.formatShortest(page.temperature);
  element("to-temperature").addEventListener("click", onToTemperature);
  element("to-resistance").addEventListener("click", onToResistance);
  element("copy-resistance").addEventListener("click", () => onCopy(resistanceBox, "电阻值"));
  element("copy-temperature").addEventListener("click", () => onCopy(temperatureBox, "温度"));
  // Enter converts the box it is pressed in.
  const enterConverts = (box, convert) =>
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && !event.isComposing) {
        event.preventDefault();
        convert();
      }
    });
  enterConverts(resistanceBox, onToTemperature);
  enterConverts(temperatureBox, onToResistance);
  for (const id of ["to-temperature", "to-resistance", "copy-resistance", "copy-temperature"]) {
    element(id).disabled = false;
  }
  resistanceBox.focus();
}

// --- The batch panel -----------------------------------------------------

function columnMode() {
  return document.querySelector('input[name="batch-mode"]:checked').value === "column";
}

// The panel's options as the module takes them, or the field at fault and
// the message.
function batchOptions() {
  const number = (id) => page.core.parseNumber(element(id).value);
  const standard = Number(element("batch-standard").value);
  const options = {
    direction: Number(element("batch-direction").value),
    standard,
    nominalOhms: number("batch-r0"),
    coefficients: standard === 2 ? kCoefficientIds.map(number) : [0, 0, 0],
    leadOhms: number("batch-lead"),
    tolerance: Number(element("batch-tolerance").value),
    element: Number(element("batch-element").value),
    decimals: Number(element("batch-decimals").value),
    columnMode: columnMode(),
    column: Number(element("batch-column").value),
    delimiter: Number(element("batch-delimiter").value),
    header: element("batch-header").checked,
  };
  if (options.nominalOhms === null) {
    return { fault: 1 };
  }
  if (options.coefficients.includes(null)) {
    return { fault: 2, field: kCoefficientIds[options.coefficients.indexOf(null)] };
  }
  if (options.leadOhms === null) {
    return { fault: 3 };
  }
  if (options.columnMode && (element("batch-column").value === "" || !Number.isInteger(options.column))) {
    return { fault: 5 };
  }
  return { options };
}

// The quelt-convert command that gives the same output.
function batchCommand() {
  const quoted = (text) => (/^[\w.,+-]+$/.test(text) ? text : `'${text.replaceAll("'", "'\\''")}'`);
  const words = ["quelt-convert"];
  const standard = element("batch-standard").value;
  if (standard === "1") {
    words.push("--standard", "2008");
  } else if (standard === "2") {
    words.push("--coefficients", quoted(kCoefficientIds.map((id) => element(id).value).join(",")));
  }
  const r0 = element("batch-r0").value;
  if (r0 !== "100") {
    words.push("--r0", quoted(r0));
  }
  const lead = element("batch-lead").value;
  if (lead !== "0") {
    words.push("--lead", quoted(lead));
  }
  const tolerance = element("batch-tolerance");
  if (tolerance.value !== "-1") {
    words.push("--tolerance", tolerance.selectedOptions[0].textContent.replace(" 级", ""));
    words.push("--element", element("batch-element").value === "1" ? "film" : "wire");
  }
  const decimals = element("batch-decimals").value;
  if (decimals !== "2") {
    words.push("--decimals", decimals);
  }
  if (columnMode()) {
    words.push("--column", quoted(element("batch-column").value));
    const delimiter = String.fromCharCode(Number(element("batch-delimiter").value));
    if (delimiter !== ",") {
      words.push("--delimiter", delimiter === "\t" ? "'\\t'" : `'${delimiter}'`);
    }
    if (element("batch-header").checked) {
      words.push("--header");
    }
  }
  words.push(element("batch-direction").value === "1" ? "to-resistance" : "to-temperature");
  return `${words.join(" ")} < ${element("batch-file").files.length > 0 ? quoted(element("batch-file").files[0].name) : "读数.txt"}`;
}

function updateBatchFields() {
  const standard = element("batch-standard").value;
  for (const field of document.querySelectorAll("[data-coefficient]")) {
    field.hidden = standard !== "2";
  }
  element("batch-element").disabled = element("batch-tolerance").value === "-1";
  const columns = columnMode();
  for (const id of ["batch-column", "batch-delimiter", "batch-header"]) {
    element(id).disabled = !columns;
  }
  element("batch-file-clear").hidden = element("batch-file").files.length === 0;
  element("batch-command").textContent = batchCommand();
}

function reasonText(reason) {
  if (kReasons.has(reason)) {
    return kReasons.get(reason);
  }
  const tolerance = kToleranceReason.exec(reason);
  if (tolerance !== null) {
    const [, name, kind, lowest, highest] = tolerance;
    return `超出 ${name} 级（${kElementNames[kind]}）的适用范围：${lowest}℃ 到 ${highest}℃`;
  }
  return reason;
}

function setBatchState(state) {
  element("batch").dataset.state = state;
  const running = state === "running";
  element("batch-convert").disabled = running;
  element("batch-stop").disabled = !running;
}

function setBatchStatus(text) {
  element("batch-status").textContent = text;
}

function showBatchFault(fault, field) {
  const [id, text] = kOptionFaults[fault] ?? ["batch-r0", "选项无法换算。"];
  setBatchStatus(text);
  const faulty = element(field ?? id);
  faulty.focus();
  faulty.select?.();
}

function showResults() {
  const results = page.results;
  const failuresOnly = element("batch-failures-only").checked;
  const rows = failuresOnly
    ? results.failures.map((failure) => ({
        number: failure.number,
        input: failure.text,
        result: "",
        tolerance: "",
        reason: failure.reason,
      }))
    : results.shown;
  const body = document.createElement("tbody");
  for (const row of rows) {
    const line = body.insertRow();
    if (row.reason !== null) {
      line.className = "failed";
    }
    line.insertCell().textContent = String(row.number);
    line.insertCell().textContent = row.input;
    const numbers = [row.result, ...(results.tolerance ? [row.tolerance] : [])];
    for (const number of numbers) {
      const cell = line.insertCell();
      cell.className = "number";
      cell.textContent = number;
    }
    const reason = line.insertCell();
    if (row.reason !== null) {
      reason.textContent = `✗ ${reasonText(row.reason)}`;
      reason.title = row.reason;
    }
  }
  element("batch-table").tBodies[0].replaceWith(body);
  element("batch-tolerance-heading").hidden = !results.tolerance;
  let caption = "";
  if (failuresOnly) {
    caption = rows.length < results.failed ? `前 ${rows.length} 个未能换算的行` : `全部 ${rows.length} 个未能换算的行`;
  } else {
    caption = rows.length < results.lines ? `前 ${rows.length} 行` : `全部 ${rows.length} 行`;
  }
  element("batch-caption").textContent = caption;
  element("batch-results").hidden = false;
}

function onBatchDone(message) {
  const elapsed = performance.now() - page.started;
  setBatchState("done");
  element("batch").dataset.elapsedMs = elapsed.toFixed(1);
  element("batch-progress").value = 1;
  if (page.downloadUrl !== null) {
    URL.revokeObjectURL(page.downloadUrl);
  }
  page.downloadUrl = URL.createObjectURL(new Blob(message.outputs, { type: "text/csv" }));
  const download = element("batch-download");
  download.href = page.downloadUrl;
  const file = element("batch-file").files[0];
  download.download = file ? `${file.name.replace(/\.[^.]*$/, "")}-quelt.csv` : "quelt-results.csv";
  download.hidden = false;
  page.results = message;
  setBatchStatus(
    `已换算 ${message.lines} 行，其中 ${message.failed} 行未能换算；用时 ${(elapsed / 1000).toFixed(2)} 秒。`,
  );
  showResults();
}

function onWorkerMessage(event) {
  const message = event.data;
  if (message.type === "progress") {
    const fraction = message.total > 0 ? message.done / message.total : 1;
    element("batch-progress").value = fraction;
    setBatchStatus(`正在换算：${Math.floor(fraction * 100)}%`);
  } else if (message.type === "done") {
    onBatchDone(message);
  } else if (message.type === "fault") {
    setBatchState("idle");
    showBatchFault(message.fault);
  } else if (message.type === "error") {
    setBatchState("idle");
    setBatchStatus(`换算失败：${message.message}`);
  }
}

// The worker from its functions' source texts: a page opened from a file
// may not start a worker from a script file.
function startWorker() {
  if (page.workerSource === null) {
    const source = `"use strict";\n${queltOpenCore}\n(${queltBatchWorker})();\n`;
    page.workerSource = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  }
  page.worker = new Worker(page.workerSource);
  page.worker.addEventListener("message", onWorkerMessage);
  page.worker.addEventListener("error", (event) => {
    setBatchState("idle");
    setBatchStatus(`换算失败：${event.message}`);
  });
  page.worker.postMessage({ type: "module", module: page.module });
}

function onBatchSubmit(event) {
  event.preventDefault();
  if (element("batch").dataset.state === "running") {
    return;
  }
  const { options, fault, field } = batchOptions();
  if (!options) {
    showBatchFault(fault, field);
    return;
  }
  const file = element("batch-file").files[0];
  const input = file ?? new Blob([element("batch-input").value]);
  if (page.worker === null) {
    startWorker();
  }
  setBatchState("running");
  element("batch-progress").value = 0;
  setBatchStatus("正在换算：0%");
  page.started = performance.now();
  page.worker.postMessage({ type: "convert", input, options });
}

function onBatchStop() {
  if (page.worker !== null) {
    page.worker.terminate();
    page.worker = null;
  }
  setBatchState("idle");
  element("batch-progress").value = 0;
  setBatchStatus("已停止。");
}

function startBatch() {
  const form = element("batch-form");
  form.addEventListener("submit", onBatchSubmit);
  form.addEventListener("input", updateBatchFields);
  form.addEventListener("change", updateBatchFields);
  element("batch-stop").addEventListener("click", onBatchStop);
  element("batch-file-clear").addEventListener("click", () => {
    element("batch-file").value = "";
    updateBatchFields();
    element("batch-input").focus();
  });
  element("batch-failures-only").addEventListener("change", showResults);
  updateBatchFields();
  startWorker();
  element("batch-convert").disabled = false;
}

async function start() {
  try {
    page.module = await queltCompileModule();
    page.core = await queltOpenCore(page.module);
  } catch (error) {
    element("converter-status").textContent = `无法载入换算模块：${error}`;
    return;
  }
  element("version").textContent = `quelt ${page.core.version()} 版`;
  startConverter();
  startBatch();
}

start();
