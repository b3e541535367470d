// The batch panel's worker: converts the readings a piece of whole lines at
// a time in the WebAssembly module, as quelt-convert converts its standard
// input, and reports its progress. The page starts it from this function's
// source text, after queltOpenCore's.
"use strict";

function queltBatchWorker() {
  // The file is read in pieces of this many bytes (each read costs more
  // than its size) and converted in parts of about an eighth, cut after a
  // line's end, each part a step of the progress bar.
  const kPieceSize = 1 << 23;
  const kPartSize = 1 << 20;
  // The lines and the failed lines that the page shows.
  const kShownLines = 1000;
  const kNewline = 10;
  const kReturn = 13;
  const messagePattern = /^quelt-convert: line (\d+): '(.*)': (.*)$/;
  const decoder = new TextDecoder();
  let core = null;

  function joined(first, second) {
    if (first.length === 0) {
      return second;
    }
    const bytes = new Uint8Array(first.length + second.length);
    bytes.set(first);
    bytes.set(second, first.length);
    return bytes;
  }

  // The first count lines of bytes, without their line ends.
  function firstLines(bytes, count) {
    const lines = [];
    let start = 0;
    while (lines.length < count && start < bytes.length) {
      let end = bytes.indexOf(kNewline, start);
      const next = end < 0 ? bytes.length : end + 1;
      end = end < 0 ? bytes.length : end;
      if (end > start && bytes[end - 1] === kReturn) {
        --end;
      }
      lines.push(bytes.subarray(start, end));
      start = next;
    }
    return lines;
  }

  async function convert(request) {
    const fault = core.setOptions(request.options);
    if (fault !== 0) {
      postMessage({ type: "fault", fault });
      return;
    }
    const input = request.input;
    const tolerance = request.options.tolerance >= 0;
    const separatorByte = request.options.columnMode ? request.options.delimiter : 9;
    const outputs = [];
    const shown = [];
    const failures = [];
    let failed = 0;
    let lineNumber = 1;

    // Converts whole lines; keeps the output, and what the page shows.
    function convertPart(lines) {
      const converted = core.convertLines(lines, lineNumber);
      outputs.push(converted.output);
      const reasons = new Map();
      for (const message of converted.messages.split("\n")) {
        const parts = messagePattern.exec(message);
        if (parts === null) {
          continue;
        }
        ++failed;
        const failure = { number: Number(parts[1]), text: parts[2], reason: parts[3] };
        if (failures.length < kShownLines) {
          failures.push(failure);
        }
        reasons.set(failure.number, failure.reason);
      }
      if (shown.length < kShownLines) {
        const count = kShownLines - shown.length;
        const inputLines = firstLines(lines, count);
        const outputLines = firstLines(converted.output, count);
        inputLines.forEach((line, i) => {
          const number = lineNumber + i;
          // In column mode the output line is the input line, the
          // delimiter and the new fields.
          const result = request.options.columnMode ? outputLines[i].subarray(line.length + 1) : outputLines[i];
          // The tolerance follows the value after its separator.
          const separator = result.indexOf(separatorByte);
          const withTolerance = tolerance && separator >= 0;
          shown.push({
            number,
            input: decoder.decode(line),
            result: decoder.decode(withTolerance ? result.subarray(0, separator) : result),
            tolerance: withTolerance ? decoder.decode(result.subarray(separator + 1)) : "",
            reason: reasons.get(number) ?? null,
          });
        });
      }
      lineNumber += converted.lines;
    }

    const read = (at) => input.slice(at, at + kPieceSize).arrayBuffer();
    let offset = 0;
    let rest = new Uint8Array(0);
    let reading = input.size > 0 ? read(0) : null;
    while (reading !== null) {
      const piece = new Uint8Array(await reading);
      offset += piece.length;
      // The next piece is read while this one converts; a file that ends
      // early ends the input there.
      reading = offset < input.size && piece.length > 0 ? read(offset) : null;
      const bytes = joined(rest, piece);
      // Where bytes begin in the input.
      const position = offset - bytes.length;
      const end = reading === null ? bytes.length : bytes.lastIndexOf(kNewline) + 1;
      rest = bytes.slice(end);
      for (let start = 0; start < end; ) {
        let stop = Math.min(start + kPartSize, end);
        if (stop < end) {
          const lineEnd = bytes.indexOf(kNewline, stop - 1);
          stop = lineEnd < 0 || lineEnd >= end ? end : lineEnd + 1;
        }
        convertPart(bytes.subarray(start, stop));
        start = stop;
        postMessage({ type: "progress", done: position + start, total: input.size });
      }
    }
    postMessage(
      { type: "done", outputs, lines: lineNumber - 1, failed, shown, failures, tolerance },
      outputs.map((output) => output.buffer),
    );
  }

  let ready = null;
  self.onmessage = async (event) => {
    const request = event.data;
    try {
      if (request.type === "module") {
        ready = queltOpenCore(request.module);
        core = await ready;
      } else if (request.type === "convert") {
        core = await ready;
        await convert(request);
      }
    } catch (error) {
      postMessage({ type: "error", message: String(error) });
    }
  };
}
