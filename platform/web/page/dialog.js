// The settings dialog on the page, drawn from the program's dialog model: the
// backend hands over the controls with their places, checks, focus and
// pushed state (platform/web/page_bridge.cpp), and the pointer over the
// dialog goes back to the model in its own pixels.
"use strict";

(() => {
  const page = window.ombrixPage;
  const element = (id) => document.getElementById(id);

  const dialogCanvas = element("dialog");
  const dialog = {width: 0, height: 0, clientX: 0, clientY: 0, scale: 1};
  const FACE = "#c0c0c0", LIGHT = "#ffffff", SHADOW = "#808080", DARK = "#000000", CAPTION = "#000080";
  const DIALOG_FONT = '8px "Small Fonts", "MS Sans Serif", Tahoma, Verdana, sans-serif';

  function dialogScale() {
    // About half the window's width, in whole steps, so the pixels stay sharp.
    const fit = Math.floor(Math.min(window.innerWidth * 0.5 / dialog.width, window.innerHeight * 0.4 / dialog.height));
    return Math.max(1, Math.min(4, fit));
  }

  function layOutDialog() {
    dialog.scale = dialogScale();
    const ratio = window.devicePixelRatio || 1;
    dialogCanvas.width = Math.round(dialog.width * dialog.scale * ratio);
    dialogCanvas.height = Math.round(dialog.height * dialog.scale * ratio);
    dialogCanvas.style.width = `${dialog.width * dialog.scale}px`;
    dialogCanvas.style.height = `${dialog.height * dialog.scale}px`;
  }

  page.openDialog = (width, height, clientX, clientY) => {
    Object.assign(dialog, {width, height, clientX, clientY});
    page.dialogSize = [width, height, clientX, clientY];
    layOutDialog();
    dialogCanvas.hidden = false;
    page.dialogControls = [];
  };

  page.closeDialog = () => {
    page.dialogClosed();
    dialogCanvas.hidden = true;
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
    if (dialogScale() !== dialog.scale) layOutDialog();
    const g = dialogCanvas.getContext("2d");
    const ratio = dialogCanvas.width / dialog.width;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.imageSmoothingEnabled = false;
    g.font = DIALOG_FONT;
    g.fillStyle = FACE;
    g.fillRect(0, 0, dialog.width, dialog.height);
    edge(g, 0, 0, dialog.width, dialog.height, FACE, DARK);
    edge(g, 1, 1, dialog.width - 2, dialog.height - 2, LIGHT, SHADOW);
    g.fillStyle = CAPTION;
    g.fillRect(dialog.clientX, dialog.clientX, dialog.width - 2 * dialog.clientX, dialog.clientY - dialog.clientX - 1);
    g.save();
    g.translate(dialog.clientX, dialog.clientY);
    for (const control of controls) drawControl(g, control);
    g.restore();
  };

  function onDialogPointer(event, action) {
    if (!page.takesInput() || dialogCanvas.hidden) return;
    const box = dialogCanvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) / box.width * dialog.width) - dialog.clientX;
    const y = Math.floor((event.clientY - box.top) / box.height * dialog.height) - dialog.clientY;
    if (action === 1) dialogCanvas.setPointerCapture(event.pointerId);
    page.queuePointer(action, x, y);
    event.preventDefault();
  }
  dialogCanvas.addEventListener("pointerdown", (event) => { if (event.button === 0) onDialogPointer(event, 1); });
  dialogCanvas.addEventListener("pointermove", (event) => onDialogPointer(event, 0));
  dialogCanvas.addEventListener("pointerup", (event) => { if (event.button === 0) onDialogPointer(event, 2); });
  window.addEventListener("resize", () => {
    if (!dialogCanvas.hidden && dialogScale() !== dialog.scale) page.drawDialog(page.dialogControls);
  });
})();
