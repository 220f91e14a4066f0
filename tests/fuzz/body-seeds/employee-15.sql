'SET TERM !! ;
CREATE EXCEPTION customer_on_hold 'This customer is on hold.'!!
