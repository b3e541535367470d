// The page's WebAssembly module: the core's conversions and texts and
// quelt-convert's conversion of lines. queltOpenCore is also the batch
// worker's: the page passes its source text into the worker, which a page
// opened from a file could not load by name.
"use strict";

// The module, compiled from the base64 text that quelt_module.js holds.
function queltCompileModule() {
  const text = atob(QUELT_MODULE_BASE64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    bytes[i] = text.charCodeAt(i);
  }
  return WebAssembly.compile(bytes);
}

// An instance of the module, and its calls with JavaScript values: texts
// cross as UTF-8 in the module's memory.
async function queltOpenCore(module) {
  const instance = await WebAssembly.instantiate(module, {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      // Only where the module cannot go on, such as memory running out.
      proc_exit(code) {
        throw new Error(`quelt: the WebAssembly module stopped (${code})`);
      },
    },
  });
  const calls = instance.exports;
  calls._initialize();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // One buffer for texts going in, grown as they need.
  let buffer = 0;
  let bufferSize = 0;

  function bytesAt(pointer, length) {
    return new Uint8Array(calls.memory.buffer, pointer >>> 0, length >>> 0);
  }
  function reserve(size) {
    if (size > bufferSize) {
      if (buffer !== 0) {
        calls.quelt_release(buffer);
      }
      bufferSize = Math.max(size, 2 * bufferSize, 4096);
      buffer = calls.quelt_allocate(bufferSize);
      if (buffer === 0) {
        bufferSize = 0;
        throw new Error("quelt: out of memory");
      }
    }
    return buffer;
  }
  // Writes bytes into the buffer, with room bytes free after them.
  function write(bytes, room = 0) {
    const pointer = reserve(bytes.length + room);
    bytesAt(pointer, bytes.length).set(bytes);
    return pointer;
  }
  function lastText() {
    return decoder.decode(bytesAt(calls.quelt_text(), calls.quelt_text_length()));
  }

  return {
    version() {
      calls.quelt_version();
      return lastText();
    },
    // The number in a box's text, or null when it holds none.
    parseNumber(text) {
      const bytes = encoder.encode(text);
      const pointer = write(bytes, 16);
      // The double's slot after the text, aligned.
      const slot = (pointer + bytes.length + 7) & ~7;
      if (calls.quelt_parse_number(pointer, bytes.length, slot) === 0) {
        return null;
      }
      return new Float64Array(calls.memory.buffer, slot, 1)[0];
    },
    formatShortest(value) {
      calls.quelt_format_shortest(value);
      return lastText();
    },
    formatTwoDecimals(value) {
      calls.quelt_format_two_decimals(value);
      return lastText();
    },
    resistanceToTemperature(ohms, celsius) {
      return calls.quelt_resistance_to_temperature(ohms, celsius);
    },
    temperatureToResistance(celsius) {
      return calls.quelt_temperature_to_resistance(celsius);
    },
    // 0, or why the options cannot convert (see quelt_set_options).
    setOptions(options) {
      return calls.quelt_set_options(
        options.direction,
        options.standard,
        options.nominalOhms,
        options.coefficients[0],
        options.coefficients[1],
        options.coefficients[2],
        options.leadOhms,
        options.tolerance,
        options.element,
        options.decimals,
        options.columnMode ? 1 : 0,
        options.column,
        options.delimiter,
        options.header ? 1 : 0,
      );
    },
    // Converts whole lines of UTF-8 bytes, numbered from firstLine: the
    // number of lines, the output's bytes and the messages.
    convertLines(bytes, firstLine) {
      const pointer = write(bytes);
      const lines = calls.quelt_convert_lines(pointer, bytes.length, firstLine) >>> 0;
      return {
        lines,
        output: bytesAt(calls.quelt_output(), calls.quelt_output_length()).slice(),
        messages: decoder.decode(bytesAt(calls.quelt_messages(), calls.quelt_messages_length())),
      };
    },
  };
}
