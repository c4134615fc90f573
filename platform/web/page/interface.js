// What library.js calls: the page's functions for the program, the result of the page's script.
return {
  next, take, loadFont, fontHeight, screenSize,
  destroy, createForm, setFrame, setClientSize, closeForm, createButton, setDefault, createStrip, setParent, setBounds,
  setVisible, setText, setFont, setFocus, hasFocus, active, setIcon,
  beginPaint, endPaint, fill, line, bitmap, clip, unclip,
  createMenuItem, createMenuBar, menuCaption, menuAdd, setMenu,
  openDialog, dialogFocus, closeDialog, messageTextSize, messageButtonSize,
  programEnded, failed,
};
