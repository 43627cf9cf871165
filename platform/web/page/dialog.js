// The settings dialog on the page, drawn from the program's dialog model: the
// backend hands over the controls with their places, checks, focus and
// pushed state (platform/web/page_bridge.cpp), and the pointer over the
// dialog goes back to the model in its own pixels.
"use strict";

// The dialog is painted at scale 1 (as the native show paints it) and shown
// enlarged by the largest whole number of device pixels that fits the
// window's smaller side, each pixel a square block, never smoothed.
//
// Over it lie accessible controls that mirror the dialog for the keyboard
// and for screen readers: a check box for each check box (its caption, its
// state, disabled as drawn), a button for each push button and the static
// text, each over the control it mirrors, its target at least 24 x 24 CSS
// pixels. They are kept in step both ways: every redraw sets their states,
// and a click on one (a pointer's, the Space key's, a screen reader's) goes
// to the dialog model as a click on the control it mirrors. Tab moves among
// them (and wraps), the page's focus frame shows where the keys go, Enter is
// OK and Escape leaves, as in the dialog.
(() => {
  const page = window.ombrixPage;
  const element = (id) => document.getElementById(id);

  const dialogCanvas = element("dialog");
  dialogCanvas.setAttribute("aria-hidden", "true");
  const painted = document.createElement("canvas");  // the dialog at scale 1
  const mirror = document.createElement("div");
  mirror.id = "dialog-controls";
  mirror.hidden = true;
  mirror.setAttribute("role", "dialog");
  mirror.setAttribute("aria-label", "Settings");
  dialogCanvas.after(mirror);

  const dialog = {width: 0, height: 0, clientX: 0, clientY: 0, scale: 1};
  const FACE = "#c0c0c0", LIGHT = "#ffffff", SHADOW = "#808080", DARK = "#000000", CAPTION = "#000080";
  const DIALOG_FONT = '8px "Small Fonts", "MS Sans Serif", Tahoma, Verdana, sans-serif';
  const SMALLEST_TARGET = 24;  // CSS pixels

  // Device pixels per dialog pixel.
  function dialogScale() {
    const ratio = window.devicePixelRatio || 1;
    const side = Math.min(window.innerWidth, window.innerHeight) * ratio;
    return Math.max(1, Math.floor(side / Math.max(dialog.width, dialog.height, 1)));
  }

  function layOutDialog() {
    dialog.scale = dialogScale();
    const ratio = window.devicePixelRatio || 1;
    dialogCanvas.width = dialog.width * dialog.scale;
    dialogCanvas.height = dialog.height * dialog.scale;
    const cssWidth = dialog.width * dialog.scale / ratio, cssHeight = dialog.height * dialog.scale / ratio;
    for (const shown of [dialogCanvas, mirror]) {
      shown.style.width = `${cssWidth}px`;
      shown.style.height = `${cssHeight}px`;
    }
    placeMirror();
  }

  // --- the accessible controls -------------------------------------------------

  let mirrored = [];      // {control, node, focusable} per control of the model, in its order
  let pressed = null;  // where a pointer last pressed on the dialog: a mirror's node, or null

  function makeMirror(control, index) {
    let node, focusable = null;
    if (control.kind === 0) {
      node = focusable = document.createElement("button");
      node.type = "button";
      node.innerHTML = '<span class="visually-hidden"></span>';
      node.firstChild.textContent = control.text;
    } else if (control.kind === 1) {
      node = document.createElement("label");
      focusable = document.createElement("input");
      focusable.type = "checkbox";
      const caption = document.createElement("span");
      caption.className = "visually-hidden";
      caption.textContent = control.text;
      node.append(focusable, caption);
    } else {
      node = document.createElement("p");
      node.className = "visually-hidden";
      node.textContent = control.text;
      return {control, node, focusable};
    }
    node.className = "dialog-control";
    // The page's focus frame, around the control as drawn.
    const frame = document.createElement("span");
    frame.className = "focus-frame";
    node.append(frame);
    node.addEventListener("pointerdown", (event) => { if (event.button === 0) onDialogPointer(event, 1); });
    node.addEventListener("pointermove", (event) => onDialogPointer(event, 0));
    node.addEventListener("pointerup", (event) => { if (event.button === 0) onDialogPointer(event, 2); });
    node.addEventListener("click", (event) => {
      event.preventDefault();  // the model decides; its redraw sets the state
      // A pointer's click was the model's as it pressed and let go.
      if (pressed !== node || event.detail === 0) clickControl(index);
      pressed = null;
    });
    focusable.addEventListener("focus", () => page.drawDialog(page.dialogControls));
    focusable.addEventListener("blur", () => page.drawDialog(page.dialogControls));
    return {control, node, focusable};
  }

  // A click that came without a pointer (the Space key, a screen reader):
  // pressed and let go in the middle of the control it mirrors.
  function clickControl(index) {
    const {control} = mirrored[index];
    if (!page.takesInput()) return;
    const x = control.x + Math.floor(control.width / 2), y = control.y + Math.floor(control.height / 2);
    page.queuePointer(1, x, y);
    page.queuePointer(2, x, y);
  }

  // The mirror's boxes over the controls they mirror, each at least
  // SMALLEST_TARGET square around its middle.
  function placeMirror() {
    const unit = dialog.scale / (window.devicePixelRatio || 1);  // CSS pixels per dialog pixel
    for (const {control, node, focusable} of mirrored) {
      if (!focusable) continue;
      const width = Math.max(control.width * unit, SMALLEST_TARGET);
      const height = Math.max(control.height * unit, SMALLEST_TARGET);
      const middleX = (dialog.clientX + control.x + control.width / 2) * unit;
      const middleY = (dialog.clientY + control.y + control.height / 2) * unit;
      Object.assign(node.style, {left: `${middleX - width / 2}px`, top: `${middleY - height / 2}px`,
                                 width: `${width}px`, height: `${height}px`});
      Object.assign(node.querySelector(".focus-frame").style, {
        left: `${(width - control.width * unit) / 2}px`, top: `${(height - control.height * unit) / 2}px`,
        width: `${control.width * unit}px`, height: `${control.height * unit}px`});
    }
  }

  function syncMirror(controls) {
    const same = mirrored.length === controls.length &&
      mirrored.every((m, i) => m.control.kind === controls[i].kind && m.control.text === controls[i].text);
    if (!same) {
      mirror.replaceChildren();
      mirrored = [];
      controls.forEach((control, index) => {
        mirrored.push(makeMirror(control, index));
        mirror.append(mirrored[index].node);
      });
    }
    controls.forEach((control, index) => {
      const entry = mirrored[index];
      entry.control = control;
      if (!entry.focusable) return;
      entry.focusable.disabled = (control.flags & DISABLED) !== 0;
      if (control.kind === 1) entry.focusable.checked = (control.flags & CHECKED) !== 0;
    });
    placeMirror();
  }

  const focusables = () => mirrored.filter((m) => m.focusable && !m.focusable.disabled).map((m) => m.focusable);

  // Tab and Shift+Tab among the dialog's controls, round and round.
  mirror.addEventListener("keydown", (event) => {
    if (event.key !== "Tab") return;
    event.preventDefault();
    event.stopPropagation();
    const order = focusables();
    if (!order.length) return;
    const at = order.indexOf(document.activeElement);
    const next = at < 0 ? 0 : (at + (event.shiftKey ? order.length - 1 : 1)) % order.length;
    order[next].focus();
  });

  // Focus starts where the model has it (its first tab stop), else on OK.
  function focusFirst(controls) {
    const order = focusables();
    const focused = controls.findIndex((control) => control.flags & FOCUSED);
    const start = focused >= 0 && mirrored[focused].focusable && !mirrored[focused].focusable.disabled
      ? mirrored[focused].focusable
      : order.find((node) => node.tagName === "BUTTON") || order[0];
    if (start) start.focus();
  }

  page.dialogHasFocus = () => !mirror.hidden && mirror.contains(document.activeElement);

  page.openDialog = (width, height, clientX, clientY) => {
    Object.assign(dialog, {width, height, clientX, clientY});
    page.dialogSize = [width, height, clientX, clientY];
    painted.width = width;
    painted.height = height;
    layOutDialog();
    dialogCanvas.hidden = false;
    mirror.hidden = false;
    page.dialogControls = [];
    mirrored = [];
    mirror.replaceChildren();
    dialog.fresh = true;
  };

  page.closeDialog = () => {
    page.dialogClosed();
    dialogCanvas.hidden = true;
    mirror.hidden = true;
    element("screen").focus();
  };

  function edge(g, x, y, w, h, topLeft, bottomRight) {
    g.fillStyle = topLeft;
    g.fillRect(x, y, w - 1, 1);
    g.fillRect(x, y, 1, h - 1);
    g.fillStyle = bottomRight;
    g.fillRect(x, y + h - 1, w, 1);
    g.fillRect(x + w - 1, y, 1, h);
  }

  function dialogText(g, text, x, y, height, align, disabled) {
    g.textAlign = align;
    g.textBaseline = "middle";
    const middle = y + height / 2;
    if (disabled) {
      g.fillStyle = LIGHT;
      g.fillText(text, x + 1, middle + 1);
      g.fillStyle = SHADOW;
    } else {
      g.fillStyle = DARK;
    }
    g.fillText(text, x, middle);
  }

  function focusFrame(g, x, y, w, h) {
    g.fillStyle = DARK;
    for (let i = 0; i < w; i += 2) {
      g.fillRect(x + i, y, 1, 1);
      g.fillRect(x + i, y + h - 1, 1, 1);
    }
    for (let i = 0; i < h; i += 2) {
      g.fillRect(x, y + i, 1, 1);
      g.fillRect(x + w - 1, y + i, 1, 1);
    }
  }

  const CHECKED = 1, DISABLED = 2, FOCUSED = 4, PUSHED = 8, BOX_ON_RIGHT = 16, TEXT_RIGHT = 32,
        TEXT_CENTRED = 64, SUNKEN_EDGE = 128;

  function drawControl(g, control) {
    const {kind, text, x, y, width, height, flags} = control;
    const disabled = (flags & DISABLED) !== 0;
    if (kind === 0) {  // push button
      g.fillStyle = FACE;
      g.fillRect(x, y, width, height);
      if (flags & PUSHED) {
        edge(g, x, y, width, height, SHADOW, LIGHT);
      } else {
        edge(g, x, y, width, height, LIGHT, DARK);
        edge(g, x + 1, y + 1, width - 2, height - 2, FACE, SHADOW);
      }
      const shift = flags & PUSHED ? 1 : 0;
      dialogText(g, text, x + width / 2 + shift, y + shift, height, "center", disabled);
      if (flags & FOCUSED) focusFrame(g, x + 3, y + 3, width - 6, height - 6);
    } else if (kind === 1) {  // check box
      const box = Math.min(9, height);
      const boxX = flags & BOX_ON_RIGHT ? x + width - box : x;
      const boxY = y + Math.floor((height - box) / 2);
      g.fillStyle = disabled || flags & PUSHED ? FACE : LIGHT;
      g.fillRect(boxX, boxY, box, box);
      edge(g, boxX, boxY, box, box, SHADOW, LIGHT);
      if (flags & CHECKED) {
        g.fillStyle = disabled ? SHADOW : DARK;
        const marks = [[2, 4], [3, 5], [4, 6], [5, 5], [6, 4], [7, 3]];
        for (const [dx, dy] of marks) g.fillRect(boxX + dx - 0.5, boxY + dy - 1, 1, 2);
      }
      const textLeft = flags & BOX_ON_RIGHT ? x : x + box + 3;
      const textRight = flags & BOX_ON_RIGHT ? boxX - 3 : x + width;
      const right = (flags & TEXT_RIGHT) !== 0;
      dialogText(g, text, right ? textRight : textLeft, y, height, right ? "right" : "left", disabled);
      if (flags & FOCUSED) {
        const measured = Math.ceil(g.measureText(text).width) + 2;
        focusFrame(g, right ? textRight - measured + 1 : textLeft - 1, y, measured, height);
      }
    } else {  // static text
      const centred = (flags & TEXT_CENTRED) !== 0;
      dialogText(g, text, centred ? x + width / 2 : x, y, height, centred ? "center" : "left", disabled);
    }
    if (flags & SUNKEN_EDGE) edge(g, x - 1, y - 1, width + 2, height + 2, SHADOW, LIGHT);
  }

  page.drawDialog = (controls) => {
    if (dialogCanvas.hidden) return;
    if (dialogScale() !== dialog.scale) layOutDialog();
    syncMirror(controls);
    if (dialog.fresh && controls.length) {
      dialog.fresh = false;
      focusFirst(controls);
    }
    const g = painted.getContext("2d");
    g.font = DIALOG_FONT;
    g.fillStyle = FACE;
    g.fillRect(0, 0, dialog.width, dialog.height);
    edge(g, 0, 0, dialog.width, dialog.height, FACE, DARK);
    edge(g, 1, 1, dialog.width - 2, dialog.height - 2, LIGHT, SHADOW);
    g.fillStyle = CAPTION;
    g.fillRect(dialog.clientX, dialog.clientX, dialog.width - 2 * dialog.clientX, dialog.clientY - dialog.clientX - 1);
    g.save();
    g.translate(dialog.clientX, dialog.clientY);
    // The focus frame is where the page's focus is, which the keys follow.
    controls.forEach((control, index) => {
      const focused = mirrored[index].focusable && mirrored[index].focusable === document.activeElement;
      drawControl(g, {...control, flags: (control.flags & ~FOCUSED) | (focused ? FOCUSED : 0)});
    });
    g.restore();
    const shown = dialogCanvas.getContext("2d");
    shown.imageSmoothingEnabled = false;
    shown.drawImage(painted, 0, 0, dialogCanvas.width, dialogCanvas.height);
  };

  function onDialogPointer(event, action) {
    if (!page.takesInput() || dialogCanvas.hidden) return;
    const box = dialogCanvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) / box.width * dialog.width) - dialog.clientX;
    const y = Math.floor((event.clientY - box.top) / box.height * dialog.height) - dialog.clientY;
    if (action === 1) {
      event.currentTarget.setPointerCapture(event.pointerId);
      pressed = event.currentTarget === dialogCanvas ? null : event.currentTarget;
    }
    page.queuePointer(action, x, y);
    if (action !== 1 || event.currentTarget === dialogCanvas) event.preventDefault();
  }
  dialogCanvas.addEventListener("pointerdown", (event) => { if (event.button === 0) onDialogPointer(event, 1); });
  dialogCanvas.addEventListener("pointermove", (event) => onDialogPointer(event, 0));
  dialogCanvas.addEventListener("pointerup", (event) => { if (event.button === 0) onDialogPointer(event, 2); });
  window.addEventListener("resize", () => {
    if (!dialogCanvas.hidden && dialogScale() !== dialog.scale) {
      layOutDialog();
      page.drawDialog(page.dialogControls);
    }
  });
})();
