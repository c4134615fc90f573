// Zv, the result of the page's script: its functions that library.js and start.js call (ESLint holds
// this list and their calls to each other).
return {
  next, take, setFormKeys, loadFont, fontHeight, screenSize, pictureArrived, pictureSize, takePicture,
  destroy, createForm, setFrame, setClientSize, closeForm, createButton, setDefault, createStrip, setParent, setBounds,
  setVisible, setText, setFont, setFocus, hasFocus, active, iconPixels, setIcon,
  beginPaint, endPaint, fill, line, bitmap, clip, unclip,
  createMenuItem, createMenuBar, menuCaption, menuAdd, setMenu,
  openDialog, dialogFocus, closeDialog, messageTextSize, messageButtonSize,
  programEnded, failed,
};
